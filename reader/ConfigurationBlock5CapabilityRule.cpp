/*
 * Denies the capability to readers whose ReaderString7 contains "p35" in any letter case, and
 * grants it to the rest, including readers that report no such string.
 */
#include "ConfigurationBlock5CapabilityRule.h"

#include <cctype>
#include <string>

namespace Vel {

ConfigurationBlock5CapabilityRule::ConfigurationBlock5CapabilityRule(ReaderMetadataStruct const& metadata)
    : CapabilityRule(metadata)
{
}

ConfigurationBlock5CapabilityRule::ConfigurationBlock5CapabilityRule(ReaderMetadataSource const& source) : CapabilityRule(source) {}

ConfigurationBlock5CapabilityRule::~ConfigurationBlock5CapabilityRule() = default;

bool ConfigurationBlock5CapabilityRule::Evaluate() const
{
    std::shared_ptr<ReaderMetadataStruct const> const snapshot = Metadata();
    ReaderMetadataStruct const& metadata = *snapshot;
    if (!metadata.ReaderString7Present) {
        return true;
    }
    std::string lowered(TextOf(metadata.ReaderString7));
    for (char& c : lowered) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined; "RP35x" becomes "rp35x" and is refused.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered.find("p35") == std::string::npos;
}

} // namespace Vel
