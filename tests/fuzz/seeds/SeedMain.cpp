// Makes seed inputs for a command fuzz target from the simulated readers:
// each command of the target's table, with a few argument patterns, runs
// against a fresh simulated reader of the protocol, and the exchange is
// written in the fuzz input's format (command byte, arguments, replies).
// Usage: fuzz_<target>_seeds <FeatureReport|SerialBinary|Kly36> <folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SerialBinaryScriptedDevice.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "support/FuzzTransport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

namespace {

// A small firmware image as the upgrade reads it from a stream: the bytes of
// two data records and of the end record, one after another.
std::vector<uint8_t> const kFirmwareBytes = {0x02, 0x00, 0x10, 0x00, 0x11, 0x22, 0xBB, 0x01, 0x00, 0x12,
                                             0x00, 0x44, 0xA9, 0x00, 0x00, 0x00, 0x01, 0xFF};

std::shared_ptr<VelTestSupport::ScriptedDevice> MakeReader(std::string const& protocol, bool bootloader = false)
{
    if (protocol == "FeatureReport") {
        auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
        reader->WithState([bootloader](VelTestSupport::SimulatedReaderState& s) {
            s.cardPresent = true;
            s.cardBitCount = 26;
            s.bootloaderActive = bootloader;
        });
        return reader;
    }
    if (protocol == "Kly36") {
        auto reader = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
        reader->SetSupportedCards({0x0001, 0x00A5, 0x0102});
        reader->SetPartNumber("PN-0001");
        return reader;
    }
    if (protocol == "SerialBinary") {
        return std::make_shared<VelTestSupport::SerialBinaryScriptedDevice>(
            std::make_shared<VelTestSupport::SimulatedSerialBinaryReader>());
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !MakeReader(argv[1])) {
        std::fprintf(stderr, "usage: %s <FeatureReport|SerialBinary|Kly36> <folder>\n", argv[0]);
        return 2;
    }
    std::string const protocol = argv[1];
    std::string const folder = argv[2];
    // Keyed without the command byte: command bytes that wrap to the same
    // entry make the same exchange.
    std::set<std::vector<uint8_t>> written;
    // More command bytes than any table has entries: the table wraps, and
    // duplicates are written once.
    for (int command = 0; command < 64; ++command) {
        // Three argument patterns, and for FeatureReport a fourth: a
        // length-prefixed firmware image for a reader in its bootloader (the
        // arguments of the upgrade; other commands take it as any bytes).
        int const styles = protocol == "FeatureReport" ? 4 : 3;
        for (int style = 0; style < styles; ++style) {
            uint8_t const pattern = style == 3 ? uint8_t{0} : static_cast<uint8_t>((style + 1) % 3);
            std::vector<uint8_t> input(64, pattern);
            input[0] = static_cast<uint8_t>(command);
            if (style == 3) {
                input.resize(3);
                input[1] = static_cast<uint8_t>(kFirmwareBytes.size());
                input[2] = 0;
                input.insert(input.end(), kFirmwareBytes.begin(), kFirmwareBytes.end());
            }
            std::vector<uint8_t> seed;
            VelFuzz::FuzzTransport::RecordSeeds(MakeReader(protocol, style == 3), &seed);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            VelFuzz::FuzzTransport::RecordSeeds(nullptr, nullptr);
            if (seed.empty()) {
                seed = input; // a command that reads no reply
            }
            if (!written.insert(std::vector<uint8_t>(seed.begin() + 1, seed.end())).second) {
                continue;
            }
            char name[64];
            std::snprintf(name, sizeof(name), "/sim-%02d-%d", command, style);
            std::ofstream file(folder + name, std::ios::binary);
            file.write(reinterpret_cast<char const*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
    }
    std::printf("%zu seeds in %s\n", written.size(), folder.c_str());
    return 0;
}
