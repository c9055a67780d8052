/*
 * Answers the baud rate capability with yes for both sources of metadata, because Evaluate reads
 * neither the record nor the source.
 */
#include "BaudRateCapabilityRule.h"

namespace Vel {

BaudRateCapabilityRule::BaudRateCapabilityRule(ReaderMetadataStruct const& metadata) : CapabilityRule(metadata) {}

BaudRateCapabilityRule::BaudRateCapabilityRule(ReaderMetadataSource const& source) : CapabilityRule(source) {}

BaudRateCapabilityRule::~BaudRateCapabilityRule() = default;

bool BaudRateCapabilityRule::Evaluate() const
{
    return true;
}

} // namespace Vel
