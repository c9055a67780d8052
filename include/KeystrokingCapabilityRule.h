#pragma once

#include "CapabilityRule.h"
#include "VelmoraExport.h"

namespace Vel {

/// Refuses keystroking on the part numbers whose deciding character is
/// '2': the fourth character before the second '-' when the number has two
/// or more, else the fourth from the end. A missing or empty part number,
/// or one too short to have that character, grants.
class VEL_API KeystrokingCapabilityRule : public CapabilityRule {
public:
    explicit KeystrokingCapabilityRule(ReaderMetadataStruct const& metadata);
    explicit KeystrokingCapabilityRule(ReaderMetadataSource const& source);
    ~KeystrokingCapabilityRule() override;

    bool Evaluate() const override;
};

} // namespace Vel
