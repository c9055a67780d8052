#pragma once

#include <vector>

#include "ReaderDefinition.h"
#include "VelmoraExport.h"

namespace Vel {

/// Finds the attached USB readers as ready-to-open reader definitions. Keeps
/// nothing and takes no lock of the reader layer: every call enumerates anew
/// and may run while readers are open and in use.
class VEL_API ReaderDiscovery {
public:
    /// One definition per listed reader, in the order found (possibly none);
    /// throws ReaderException carrying the protocol record on failure.
    static std::vector<VelCommon::ReaderDefinition> DiscoverUsbReaders();
};

} // namespace Vel
