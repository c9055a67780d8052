#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "CapabilityRule.h"
#include "ReaderCapability.h"
#include "ReaderCapabilitySet.h"
#include "ReaderMetadataSource.h"
#include "ReaderMetadataStruct.h"
#include "VelmoraExport.h"

namespace Vel {

/// Which capabilities a reader has: one owned rule per capability, each bound
/// to the reader's metadata. A capability without a rule is never granted.
///
/// Checks only read (the rules and the metadata), so several threads may
/// check at once; registering or clearing rules must not overlap a check. A
/// profile bound to a reader's published metadata may check while the reader
/// publishes anew; one bound to a plain record must not check while that
/// record is written.
class VEL_API ReaderCapabilityProfile {
public:
    /// Keeps the metadata's address; the metadata must outlive the profile.
    explicit ReaderCapabilityProfile(ReaderMetadataStruct const& metadata);
    /// Keeps the source's address; the source must outlive the profile.
    explicit ReaderCapabilityProfile(ReaderMetadataSource const& source);
    virtual ~ReaderCapabilityProfile();

    ReaderCapabilityProfile(ReaderCapabilityProfile const&) = delete;
    ReaderCapabilityProfile& operator=(ReaderCapabilityProfile const&) = delete;

    /// False without a rule for the capability, else the rule's answer now.
    virtual bool HasCapability(ReaderCapability capability) const;
    /// True when every capability of the set is granted (an empty set is);
    /// stops at the first that is not.
    virtual bool IsCapableOf(ReaderCapabilitySet const& capabilities) const;

    /// Stores the rule for the capability, releasing any rule it replaces.
    /// A null rule removes the capability's rule.
    void RegisterRule(ReaderCapability capability, std::unique_ptr<CapabilityRule> rule);
    /// Releases every rule.
    void ClearRules();
    /// The capabilities of the set, in set order, that are not granted.
    std::vector<ReaderCapability> GetUnsupportedCapabilities(ReaderCapabilitySet const& capabilities) const;

protected:
    /// The record to decide on, held for the whole decision; never null.
    std::shared_ptr<ReaderMetadataStruct const> Metadata() const;

private:
    ReaderMetadataStruct const* _metadata;
    ReaderMetadataSource const* _source;
    std::unordered_map<ReaderCapability, std::unique_ptr<CapabilityRule>> _rules;
};

} // namespace Vel
