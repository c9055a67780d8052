#pragma once

#include "CapabilityRule.h"
#include "VelmoraExport.h"

namespace Vel {

/// Grants always: every reader takes the baud-rate operation.
class VEL_API BaudRateCapabilityRule : public CapabilityRule {
public:
    explicit BaudRateCapabilityRule(ReaderMetadataStruct const& metadata);
    explicit BaudRateCapabilityRule(ReaderMetadataSource const& source);
    ~BaudRateCapabilityRule() override;

    bool Evaluate() const override;
};

} // namespace Vel
