/*
 * Joins the five block structs into one packed in-memory image and pins its layout at compile
 * time, while conversion to and from wire bytes stays with the blocks.
 */
#pragma once

#include <cstddef>

#include "commands/ReaderConfigurationBlock1.h"
#include "commands/ReaderConfigurationBlock2.h"
#include "commands/ReaderConfigurationBlock3.h"
#include "commands/ReaderConfigurationBlock4.h"
#include "commands/ReaderConfigurationBlock5.h"

namespace VelProtocol {

#pragma pack(push, 1)

/// One whole reader configuration as the reader stores it: its five blocks
/// in order.
struct ReaderConfiguration {
    ReaderConfigurationBlock1 Block1;
    ReaderConfigurationBlock2 Block2;
    ReaderConfigurationBlock3 Block3;
    ReaderConfigurationBlock4 Block4;
    ReaderConfigurationBlock5 Block5;
};

#pragma pack(pop)

// The total is the sum of the in-memory block sizes, 16 + 19 + 21 + 15 + 8 = 79, not the 40 bytes
// that five 8-byte wire blocks take.
static_assert(sizeof(ReaderConfiguration) == 79, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, Block1) == 0, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, Block2) == 16, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, Block3) == 35, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, Block4) == 56, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, Block5) == 71, "ReaderConfiguration layout");
// CardType sits one byte into Block5, so 71 + 1 = 72; padding before this two-byte field would
// break the sum.
static_assert(offsetof(ReaderConfiguration, Block5) + offsetof(ReaderConfigurationBlock5, CardType) == 72,
              "ReaderConfiguration layout");

} // namespace VelProtocol
