// The HWG configuration file reader on arbitrary file content. What it
// accepts is written back with the HWG writer and must read back the same,
// but for the card type and its priority of a single configuration: the
// format writes those only in files of several configurations, so they read
// back as zero; and an extended configuration is compared only when its
// header announces the entry sizes the encoder writes (an image decoded with
// other sizes is encoded in the standard layout, so it cannot come back).
#include <string>
#include <vector>

#include "FieldEntry.h"
#include "OrvantaException.h"
#include "SeparatorEntry.h"
#include "common/HwgFileParser.h"
#include "support/FuzzFile.h"

namespace {
bool StandardLayout(VelCommon::ExtendedConfiguration const& extended)
{
    return extended.Header.FieldEntrySize == VelCommon::FieldEntry::WireSize &&
           extended.Header.SeparatorEntrySize == VelCommon::SeparatorEntry::WireSize;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = VelFuzz::WriteInputFile("input.hwg", data, size);
    std::vector<VelCommon::HwgFileParser::ConfigurationPair> pairs;
    try {
        pairs = VelCommon::HwgFileParser::ReadConfigurationFromHwgFile(path);
    } catch (OrvantaException const&) {
        return 0;
    }
    std::vector<VelCommon::ReaderConfiguration> configurations;
    std::vector<VelCommon::ExtendedConfiguration> extended;
    for (auto const& pair : pairs) {
        configurations.push_back(pair.first);
        extended.push_back(pair.second);
    }
    std::string const copy = VelFuzz::ScratchPath("copy.hwg");
    try {
        VelCommon::HwgFileParser::WriteConfigurationToHwgFile(configurations, extended, copy,
                                                              VelCommon::HwgFileWriteOptions{"1.0", "2.0", true});
    } catch (OrvantaException const&) {
        return 0;
    }
    std::vector<VelCommon::HwgFileParser::ConfigurationPair> again;
    try {
        again = VelCommon::HwgFileParser::ReadConfigurationFromHwgFile(copy);
    } catch (OrvantaException const&) {
        VelFuzz::Fault("a written HWG file does not read back");
    }
    if (again.size() != pairs.size()) {
        VelFuzz::Fault("a written HWG file reads back a different number of configurations");
    }
    if (pairs.size() == 1) {
        again[0].first.CardType = pairs[0].first.CardType;
        again[0].first.HighPriorityCardType = pairs[0].first.HighPriorityCardType;
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (!(again[i].first == pairs[i].first) ||
            (StandardLayout(pairs[i].second) && !(again[i].second == pairs[i].second))) {
            VelFuzz::Fault("a written HWG file reads back different configurations");
        }
    }
    return 0;
}
