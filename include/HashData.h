#pragma once

#include <cstddef>
#include <cstdint>

namespace VelCommon {

#pragma pack(push, 1)

/// Hash material that accompanies an extended configuration written to a reader.
struct HashData {
    uint8_t FirstHashPart[16];
    uint8_t SecondHashPart[16];
    /// Flag, 0 or 1; checked by the write operation.
    uint8_t EnhanceSecurityFirmwareState;
};

#pragma pack(pop)

static_assert(sizeof(HashData) == 33, "HashData layout");
static_assert(offsetof(HashData, SecondHashPart) == 16, "HashData layout");
static_assert(offsetof(HashData, EnhanceSecurityFirmwareState) == 32, "HashData layout");

/// True when all 16 bytes of the hash part are 0.
bool IsHashEmpty(uint8_t const (&part)[16]);

} // namespace VelCommon
