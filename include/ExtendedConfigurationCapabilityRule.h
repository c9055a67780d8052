#pragma once

#include "CapabilityRule.h"
#include "VelmoraExport.h"

namespace Vel {

/// Grants the extended configuration when block 2 reports the reader's
/// extended mode.
class VEL_API ExtendedConfigurationCapabilityRule : public CapabilityRule {
public:
    explicit ExtendedConfigurationCapabilityRule(ReaderMetadataStruct const& metadata);
    explicit ExtendedConfigurationCapabilityRule(ReaderMetadataSource const& source);
    ~ExtendedConfigurationCapabilityRule() override;

    bool Evaluate() const override;
};

} // namespace Vel
