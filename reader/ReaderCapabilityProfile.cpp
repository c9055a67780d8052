/*
 * Answers whether a reader has given capabilities by evaluating the rule registered for each, and
 * hands out the reader's metadata. The constructor fixes where the metadata comes from: a plain
 * record or a source that supplies snapshots, with the other pointer left null. Rules must be
 * registered before a query can succeed, since a capability without a rule counts as missing.
 */
#include "ReaderCapabilityProfile.h"

#include <utility>

namespace Vel {

ReaderCapabilityProfile::ReaderCapabilityProfile(ReaderMetadataStruct const& metadata)
    : _metadata(&metadata), _source(nullptr)
{
}

// Only the address is kept, so the source must outlive the profile.
ReaderCapabilityProfile::ReaderCapabilityProfile(ReaderMetadataSource const& source)
    : _metadata(nullptr), _source(&source)
{
}

ReaderCapabilityProfile::~ReaderCapabilityProfile() = default;

std::shared_ptr<ReaderMetadataStruct const> ReaderCapabilityProfile::Metadata() const
{
    if (_source != nullptr) {
        return _source->Snapshot();
    }
    // Not owned: the caller keeps the plain record alive.
    return std::shared_ptr<ReaderMetadataStruct const>(std::shared_ptr<void>(), _metadata);
}

bool ReaderCapabilityProfile::HasCapability(ReaderCapability capability) const
{
    auto const found = _rules.find(capability);
    return found != _rules.end() && found->second->Evaluate();
}

bool ReaderCapabilityProfile::IsCapableOf(ReaderCapabilitySet const& capabilities) const
{
    // An empty set passes; otherwise the first missing capability decides.
    for (ReaderCapability capability : capabilities.GetRequiredCapabilities()) {
        if (!HasCapability(capability)) {
            return false;
        }
    }
    return true;
}

void ReaderCapabilityProfile::RegisterRule(ReaderCapability capability, std::unique_ptr<CapabilityRule> rule)
{
    if (rule == nullptr) {
        _rules.erase(capability);
        return;
    }
    // Replaces an earlier rule for the same capability, which is destroyed here.
    _rules[capability] = std::move(rule);
}

void ReaderCapabilityProfile::ClearRules()
{
    _rules.clear();
}

std::vector<ReaderCapability>
ReaderCapabilityProfile::GetUnsupportedCapabilities(ReaderCapabilitySet const& capabilities) const
{
    std::vector<ReaderCapability> unsupported;
    for (ReaderCapability capability : capabilities.GetRequiredCapabilities()) {
        if (!HasCapability(capability)) {
            unsupported.push_back(capability);
        }
    }
    return unsupported;
}

} // namespace Vel
