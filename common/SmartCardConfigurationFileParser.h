#pragma once

#include <string>
#include <vector>

#include "SmartCardConfiguration.h"

namespace VelCommon {

/// Reads the smart-card INI file: a list of configuration blobs protected by
/// a mandatory CRC-32 check line. Keeps no state; concurrent calls are safe.
class SmartCardConfigurationFileParser {
public:
    /// The blobs of the file in file order; nothing when any blob fails.
    static std::vector<SmartCardConfiguration> ReadConfigurationFromSmartCardIniFile(std::string const& path);
};

} // namespace VelCommon
