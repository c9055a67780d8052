/*
 * Grants the capability when the metadata's ReaderSupportsExtendedMode flag is nonzero, reading it
 * afresh on each evaluation.
 */
#include "ExtendedConfigurationCapabilityRule.h"

namespace Vel {

ExtendedConfigurationCapabilityRule::ExtendedConfigurationCapabilityRule(ReaderMetadataStruct const& metadata)
    : CapabilityRule(metadata)
{
}

ExtendedConfigurationCapabilityRule::ExtendedConfigurationCapabilityRule(ReaderMetadataSource const& source) : CapabilityRule(source) {}

ExtendedConfigurationCapabilityRule::~ExtendedConfigurationCapabilityRule() = default;

bool ExtendedConfigurationCapabilityRule::Evaluate() const
{
    // The temporary pointer from Metadata() lives until the comparison is done.
    return Metadata()->ReaderSupportsExtendedMode != 0;
}

} // namespace Vel
