#include "TransparentModeCapabilityRule.h"

namespace Vel {

namespace {

// The RF Legic module's place in the installed-hardware flags.
constexpr size_t kRfLegicModule = 3;

} // namespace

TransparentModeCapabilityRule::TransparentModeCapabilityRule(ReaderMetadataStruct const& metadata)
    : CapabilityRule(metadata)
{
}

TransparentModeCapabilityRule::~TransparentModeCapabilityRule() = default;

bool TransparentModeCapabilityRule::Evaluate() const
{
    ReaderMetadataStruct const& metadata = Metadata();
    return metadata.ModuleInstalled[kRfLegicModule] && metadata.TransparentModeSupported;
}

} // namespace Vel
