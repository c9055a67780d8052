#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExtendedConfiguration.h"
#include "ReaderConfigurationStruct.h"

namespace VelCommon {

/// The 256 entries of the reflected CRC-32 (polynomial 0xEDB88320) that the
/// HWG, BLE-HWG and smart-card INI files use for their check lines.
constexpr std::array<uint32_t, 256> GenerateCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t entry = n;
        for (int bit = 0; bit < 8; ++bit) {
            entry = (entry & 1U) != 0 ? (entry >> 1) ^ 0xEDB88320U : entry >> 1;
        }
        table[n] = entry;
    }
    return table;
}

/// Built by the compiler, so it is ready before any code runs and never changes.
inline constexpr std::array<uint32_t, 256> Crc32Table = GenerateCrc32Table();

/// The CRC-32 of the bytes as exactly 8 upper-case hexadecimal digits.
std::string CalculateCrc32Hex(std::vector<uint8_t> const& bytes);

struct HwgFileWriteOptions {
    /// Value of the "DeviceFirmwareVersion" line.
    std::string DeviceFirmwareVersion;
    /// Value of the "LibraryVersion" line.
    std::string LibraryVersion;
    /// End the file with the end marker and the CRC-32 check line.
    bool WriteCrc = false;
};

/// Reads and writes the HWG reader configuration template: every
/// configuration of a reader with its extended configuration, as text. Keeps
/// no state; concurrent calls on different paths are safe.
class HwgFileParser {
public:
    using ConfigurationPair = std::pair<ReaderConfiguration, ExtendedConfiguration>;

    /// Writes the file; the i-th extended configuration belongs to the i-th
    /// configuration. The old file stays as it was when anything fails.
    static void WriteConfigurationToHwgFile(std::vector<ReaderConfiguration> const& configurations,
                                            std::vector<ExtendedConfiguration> const& extendedConfigurations,
                                            std::string const& path, HwgFileWriteOptions const& options);

    /// The configurations of the file in file order.
    static std::vector<ConfigurationPair> ReadConfigurationFromHwgFile(std::string const& path);
};

} // namespace VelCommon
