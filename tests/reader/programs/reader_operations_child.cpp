// Runs one reader operation on a simulated reader so that a test can read the
// log lines it writes (the channel levels are read when the library loads).
//
//   extended-skip        a configuration write with an invalid extended header
//   keystroking-refused  enabling keystroking where the reader cannot, then a
//                        write that keeps it off
//   ble-override         a BLE Data import whose read-only bytes differ
//   file-checks          imports refused for their path or file

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ReaderException.h"
#include "TestFiles.h"
#include "common/BleHwgFileParser.h"
#include "reader/ReaderOperationsRig.h"

namespace {

using ReaderOperationsRig::Attached;
using ReaderOperationsRig::Sim;

// Sets the same block 2, with only the third flag on, at index 1 of every configuration in every
// location. No configuration then disagrees with another on that flag. ExtendedSkip calls this
// before Init, so the simulated reader already holds these blocks when it is initialised.
void SetExtendedMode(Attached& attached)
{
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        for (auto& location : s.locations) {
            for (auto& configuration : location) {
                configuration[1] = ReaderTestRig::Block2WithFlags(0, 0, 1, 0);
            }
        }
    });
}

int ExtendedSkip()
{
    Attached attached(Sim::FeatureReport);
    SetExtendedMode(attached);
    attached.reader().Init();
    VelCommon::ReaderConfiguration flat{};
    flat.SetDisableKeystroking(true);
    VelCommon::ExtendedConfiguration extended{}; // version 0: invalid
    attached.reader().SetReaderConfiguration(0, flat, extended, VelCommon::HashData{});
    // The count is read from the simulated reader's state, not from the library, so it shows what
    // reached the device side.
    std::cout << "stored: " << attached.rig.featureReport->GetState().writeConfigurationCount << std::endl;
    return 0;
}

int KeystrokingRefused()
{
    Attached attached(Sim::FeatureReport);
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) { s.partNumber = "PN-2000-01"; });
    attached.reader().Init();
    std::cout << std::flush;
    // The disable flag is left unset here, so this first write asks for keystroking to be on.
    VelCommon::ReaderConfiguration flat{};
    try {
        attached.reader().SetReaderConfiguration(0, flat, VelCommon::ExtendedConfiguration{}, VelCommon::HashData{});
        std::cout << "not refused" << std::endl;
        return 1;
    } catch (Vel::ReaderException const& e) {
        std::cout << "refused: " << e.GetMessage() << std::endl;
    }
    // The same object is reused with one flag changed, so the two writes differ in nothing else.
    // An exception from this second write is not caught here and leaves the function before
    // "written" is printed.
    flat.SetDisableKeystroking(true);
    attached.reader().SetReaderConfiguration(0, flat, VelCommon::ExtendedConfiguration{}, VelCommon::HashData{});
    std::cout << "written" << std::endl;
    return 0;
}

int BleOverride()
{
    Attached attached(Sim::FeatureReport);
    // The RF HID BLE module is installed.
    attached.rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        // 0x40 is bit 6 alone and 0x3FF is bits 0 to 9, so the installed module is also among the
        // supported ones: 0x40 & 0x3FF gives 0x40.
        s.installedHardware = 0x40;
        s.supportedHardware = 0x3FF;
    });
    attached.reader().Init();
    VelTestSupport::TempDirectory directory;
    std::vector<uint8_t> data(384, 0x00);
    data[145] = 0x00; // already what the firmware keeps: no line
    data[146] = 0x41;
    data[147] = 0x49; // already right
    data[213] = 0x00;
    VelCommon::ReaderBleConfiguration configuration{};
    configuration.SetBleDataType(VelCommon::BleDataType::Data).SetBleData(data);
    std::string const path = directory.File("import.blehwg");
    VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, path, {"1.0", "1.0"}, true);
    std::cout << "importing" << std::endl;
    attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Data, path);
    std::cout << "imported" << std::endl;
    return 0;
}

int FileChecks()
{
    Attached attached(Sim::FeatureReport);
    attached.reader().Init();
    VelTestSupport::TempDirectory directory;
    // Taken after Init so that the entries Init adds are left out of the difference printed at the
    // end: 12 entries before and 12 after would print "sent: 0".
    size_t const before = attached.Log().size();
    std::cout << "checking" << std::endl;
    // Each call gets its own try block, so one refusal does not stop the checks after it. An
    // accepted import only changes the printed line, as the exit code stays 0 either way.
    auto const refused = [](char const* what, auto&& run) {
        try {
            run();
            std::cout << what << " accepted" << std::endl;
        } catch (OrvantaException const& e) {
            std::cout << what << " refused: " << e.GetMessage() << std::endl;
        }
    };
    refused("ini", [&] { attached.reader().WriteSmartCardConfigurationToReader(directory.File("a.INI")); });
    refused("hwg", [&] { attached.reader().WriteHwgFileToReader(directory.File("a.hwg")); });
    refused("ble", [&] {
        attached.reader().WriteBleConfigurationToReader(VelCommon::BleDataType::Data, directory.File("none.blehwg"));
    });
    std::cout << "sent: " << attached.Log().size() - before << std::endl;
    return 0;
}

} // namespace

// Exit codes: 0 when the mode ran through, 1 when the keystroking write was not refused, 2 for a
// standard exception that escaped the mode, 3 for a missing or unknown mode.
int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "extended-skip") {
            return ExtendedSkip();
        }
        if (mode == "keystroking-refused") {
            return KeystrokingRefused();
        }
        if (mode == "ble-override") {
            return BleOverride();
        }
        if (mode == "file-checks") {
            return FileChecks();
        }
    } catch (std::exception const& e) {
        std::cout << "unexpected: " << e.what() << std::endl;
        return 2;
    }
    std::cout << "unknown mode" << std::endl;
    return 3;
}
