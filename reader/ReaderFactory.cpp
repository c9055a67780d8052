/*
 * Creates a Reader with new; releasing it falls to the caller.
 */
#include "ReaderFactory.h"

namespace Vel {

Reader* ReaderFactory::BuildLumaro(void* facade, void* facadeHandle)
{
    return new Reader(facade, facadeHandle);
}

} // namespace Vel
