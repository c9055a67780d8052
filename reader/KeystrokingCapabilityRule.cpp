/*
 * Judges from the reader's part number whether keystroking is possible: a '2' four characters
 * before the second dash, or before the end when there are fewer than two dashes, denies it. A
 * number that is absent, empty or too short passes.
 */
#include "KeystrokingCapabilityRule.h"

#include <string_view>

namespace Vel {

KeystrokingCapabilityRule::KeystrokingCapabilityRule(ReaderMetadataStruct const& metadata) : CapabilityRule(metadata)
{
}

KeystrokingCapabilityRule::KeystrokingCapabilityRule(ReaderMetadataSource const& source) : CapabilityRule(source) {}

KeystrokingCapabilityRule::~KeystrokingCapabilityRule() = default;

bool KeystrokingCapabilityRule::Evaluate() const
{
    std::shared_ptr<ReaderMetadataStruct const> const snapshot = Metadata();
    ReaderMetadataStruct const& metadata = *snapshot;
    if (!metadata.PartNumberPresent) {
        return true;
    }
    std::string_view const partNumber = TextOf(metadata.PartNumber);
    if (partNumber.empty()) {
        return true;
    }
    size_t index = partNumber.size();
    size_t const firstDash = partNumber.find('-');
    if (firstDash != std::string_view::npos) {
        size_t const secondDash = partNumber.find('-', firstDash + 1);
        if (secondDash != std::string_view::npos) {
            index = secondDash;
        }
    }
    if (index < 4) {
        return true;
    }
    // For "AB-1234-X" the second dash is at 7, so position 3 is tested; it holds '1' and the rule
    // passes.
    return partNumber[index - 4] != '2';
}

} // namespace Vel
