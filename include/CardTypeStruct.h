#pragma once

#include <cstddef>
#include <cstdint>

namespace VelCommon {

#pragma pack(push, 1)

/// Fixed-size form of one card type for the C interface.
struct CardTypeStruct {
    /// Card type code, little-endian.
    uint16_t code;
    /// Display name, NUL-terminated, at most 127 characters.
    char name[128];
    /// Enum name, NUL-terminated, at most 63 characters.
    char enumName[64];
    uint8_t securityClass;
    uint8_t technology;
};

#pragma pack(pop)

static_assert(sizeof(CardTypeStruct) == 196, "CardTypeStruct layout");
static_assert(offsetof(CardTypeStruct, name) == 2, "CardTypeStruct layout");
static_assert(offsetof(CardTypeStruct, enumName) == 130, "CardTypeStruct layout");
static_assert(offsetof(CardTypeStruct, securityClass) == 194, "CardTypeStruct layout");
static_assert(offsetof(CardTypeStruct, technology) == 195, "CardTypeStruct layout");

} // namespace VelCommon
