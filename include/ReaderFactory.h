#pragma once

#include "Reader.h"
#include "VelmoraExport.h"

namespace Vel {

/// Makes the reader object for a freshly created protocol facade. Keeps no
/// state.
class VEL_API ReaderFactory {
public:
    /// A new reader for the facade's address and handle; the caller owns it.
    static Reader* BuildLumaro(void* facade, void* facadeHandle);
};

} // namespace Vel
