// The smart-card INI file reader on arbitrary file content.
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "common/SmartCardConfigurationFileParser.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = VelFuzz::WriteInputFile("input.ini", data, size);
    try {
        std::vector<VelCommon::SmartCardConfiguration> const configurations =
            VelCommon::SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(path);
        for (auto const& configuration : configurations) {
            // Comparing reads every member of every record.
            if (!(configuration == configuration)) {
                VelFuzz::Fault("a smart-card configuration differs from itself");
            }
        }
    } catch (OrvantaException const&) {
    }
    return 0;
}
