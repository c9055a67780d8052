#pragma once

/* The LED settings of one reader configuration: a 2-byte record of the C
 * interface (Vel::LedConfiguration in C++, LedConfiguration in C). */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace Vel {
#endif

typedef struct LedConfiguration {
    /* 0 LED control off, 1 both LEDs off, 2 red LED only, 3 green LED only,
     * 4 both LEDs on. */
    uint8_t Mode;
    /* The reader's software LED control: 1 on; a write treats every other
     * value as off. A byte rather than a bool, so that any value a host
     * stores can be read safely. */
    uint8_t Enabled;
} LedConfiguration;

#ifdef __cplusplus
static_assert(sizeof(LedConfiguration) == 2, "LedConfiguration is 2 bytes");
static_assert(offsetof(LedConfiguration, Enabled) == 1, "LedConfiguration layout");
} // namespace Vel
#endif
