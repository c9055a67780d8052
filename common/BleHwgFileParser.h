#pragma once

#include <string>

#include "ReaderBleConfiguration.h"

namespace VelCommon {

struct BleHwgFileVersions {
    /// Written after ":Device FW Version:" and a blank.
    std::string DeviceFirmwareVersion;
    /// Written after ":Library Version:" and a blank.
    std::string LibraryVersion;
};

/// Reads and writes the BLE-HWG file: one BLE configuration section of a
/// reader as hexadecimal text. A file knows the section types 1 (Data) and 2
/// (Key); every type but Data is written as a key section, in a file that only
/// its owner may read. Keeps no state; concurrent calls on different paths
/// are safe.
class BleHwgFileParser {
public:
    /// Writes the file, with the end marker and the CRC-32 check line when
    /// writeCrc is true. The old file stays as it was when anything fails.
    static void WriteBleConfigurationToBleHwgFile(ReaderBleConfiguration const& configuration,
                                                  std::string const& path, BleHwgFileVersions const& versions,
                                                  bool writeCrc);

    /// The section type found in the file (1 or 2) and its bytes.
    static ReaderBleConfiguration ReadBleConfigurationFromBleHwgFile(std::string const& path);
};

} // namespace VelCommon
