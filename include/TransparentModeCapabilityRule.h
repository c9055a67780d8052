#pragma once

#include "CapabilityRule.h"
#include "VelmoraExport.h"

namespace Vel {

/// Grants transparent mode only when the RF Legic module is installed
/// and the reader reports transparent mode as supported.
class VEL_API TransparentModeCapabilityRule : public CapabilityRule {
public:
    explicit TransparentModeCapabilityRule(ReaderMetadataStruct const& metadata);
    explicit TransparentModeCapabilityRule(ReaderMetadataSource const& source);
    ~TransparentModeCapabilityRule() override;

    bool Evaluate() const override;
};

} // namespace Vel
