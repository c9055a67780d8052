#pragma once

#include <vector>

#include "ReaderCapability.h"
#include "VelmoraExport.h"

namespace Vel {

/// The capabilities one operation requires, in the order they were added and
/// without duplicates. An empty set is a valid requirement that every profile
/// meets. A plain value: no locking.
class VEL_API ReaderCapabilitySet {
public:
    /// Adds the capability unless it is already there; returns the set so
    /// that calls chain.
    ReaderCapabilitySet& WithRequiredCapability(ReaderCapability capability);
    /// A copy of the capabilities in insertion order.
    std::vector<ReaderCapability> GetRequiredCapabilities() const;

private:
    std::vector<ReaderCapability> _capabilities;
};

} // namespace Vel
