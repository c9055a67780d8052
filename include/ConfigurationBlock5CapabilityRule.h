#pragma once

#include "CapabilityRule.h"
#include "VelmoraExport.h"

namespace Vel {

/// Refuses configuration block 5 on readers whose string 7 holds "p35"
/// anywhere, in any case; grants when the string is absent.
class VEL_API ConfigurationBlock5CapabilityRule : public CapabilityRule {
public:
    explicit ConfigurationBlock5CapabilityRule(ReaderMetadataStruct const& metadata);
    explicit ConfigurationBlock5CapabilityRule(ReaderMetadataSource const& source);
    ~ConfigurationBlock5CapabilityRule() override;

    bool Evaluate() const override;
};

} // namespace Vel
