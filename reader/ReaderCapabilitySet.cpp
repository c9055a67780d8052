/*
 * Collects required capabilities in the order they were first added, ignoring repeats; callers get
 * a copy of the list, not a reference.
 */
#include "ReaderCapabilitySet.h"

#include <algorithm>

namespace Vel {

ReaderCapabilitySet& ReaderCapabilitySet::WithRequiredCapability(ReaderCapability capability)
{
    if (std::find(_capabilities.begin(), _capabilities.end(), capability) == _capabilities.end()) {
        _capabilities.push_back(capability);
    }
    return *this;
}

std::vector<ReaderCapability> ReaderCapabilitySet::GetRequiredCapabilities() const
{
    return _capabilities;
}

} // namespace Vel
