// Child program of the reader metadata tests: gathers the metadata of a
// simulated USB reader set up for one mode, so the log lines of the gathering
// can be checked. Modes:
//   hardware-refused   - a Kly36 reader that refuses the installed-hardware
//                        query; prints "installed: <flag>".
//   block2-mismatch    - a FeatureReport reader whose configurations disagree
//                        on a block 2 capability flag; prints "extended: <flag>".
#include <cstdio>
#include <memory>
#include <string>

#include "reader/ReaderTestRig.h"

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    HidApiStandIn::Scope scope;
    VelCommon::ReaderDefinition definition{};
    auto kly36 = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
    auto featureReport = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    if (mode == "hardware-refused") {
        kly36->RefuseCommand("QSX07");
        HidApiStandIn::AddDevice({"/dev/hidraw70", ReaderTestRig::kVendorId, ReaderTestRig::kKly36ProductId, L"K",
                                  L"Reader", std::nullopt, kly36});
        definition = ReaderTestRig::UsbDefinition(VelCommon::ProtocolType::Kly36, ReaderTestRig::kKly36ProductId, "K");
    } else if (mode == "block2-mismatch") {
        featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
            s.locations[0][0][1] = ReaderTestRig::Block2WithFlags(0, 0, 1, 0);
            s.locations[0][1][1] = ReaderTestRig::Block2WithFlags(0, 0, 0, 0);
        });
        HidApiStandIn::AddDevice({"/dev/hidraw71", ReaderTestRig::kVendorId, ReaderTestRig::kFeatureReportProductId,
                                  L"F", L"Reader", std::nullopt, featureReport});
        definition = ReaderTestRig::UsbDefinition(VelCommon::ProtocolType::FeatureReport,
                                                  ReaderTestRig::kFeatureReportProductId, "F");
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    void* const handle = Vel::AbstractReader::CreateReaderInstance(definition, 1);
    Vel::AbstractReader* const reader = Vel::AbstractReader::GetInstance(handle);
    reader->Init();
    ReaderMetadataStruct const metadata = reader->GetMetadataStruct(false);
    if (mode == "hardware-refused") {
        std::printf("installed: %d\n", metadata.InstalledHardwarePresent ? 1 : 0);
    } else {
        std::printf("extended: %d\n", metadata.ReaderSupportsExtendedMode);
    }
    std::fflush(stdout);
    Vel::AbstractReader::DestroyInstance(handle);
    return 0;
}
