/*
 * Tests whether a 16-byte array is all zero, stopping at the first other byte.
 */
#include "HashData.h"

namespace VelCommon {

bool IsHashEmpty(uint8_t const (&part)[16])
{
    for (uint8_t byte : part) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

} // namespace VelCommon
