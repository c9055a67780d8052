/*
 * Decides whether a reader can use transparent mode by combining two flags from the metadata that
 * the base class supplies; construction only passes that metadata, or its source, on to the base.
 */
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

TransparentModeCapabilityRule::TransparentModeCapabilityRule(ReaderMetadataSource const& source) : CapabilityRule(source) {}

TransparentModeCapabilityRule::~TransparentModeCapabilityRule() = default;

bool TransparentModeCapabilityRule::Evaluate() const
{
    // Holding the shared pointer keeps the record alive while the reference below is in use.
    std::shared_ptr<ReaderMetadataStruct const> const snapshot = Metadata();
    ReaderMetadataStruct const& metadata = *snapshot;
    return metadata.ModuleInstalled[kRfLegicModule] && metadata.TransparentModeSupported;
}

} // namespace Vel
