#pragma once

#include <cstddef>
#include <cstdint>

namespace VelCommon {

#pragma pack(push, 1)

/// Names a smart-card configuration blob: its type and the number of data bytes.
struct BlobHeader {
    uint8_t BlobType;
    /// Carried unchanged; sent to the reader with the blob.
    uint8_t HeaderByte1;
    /// Number of data bytes, little-endian.
    uint16_t DataLength;
    /// Carried unchanged, as HeaderByte1.
    uint8_t HeaderByte4;
};

#pragma pack(pop)

static_assert(sizeof(BlobHeader) == 5, "BlobHeader layout");
static_assert(offsetof(BlobHeader, DataLength) == 2, "BlobHeader layout");
static_assert(offsetof(BlobHeader, HeaderByte4) == 4, "BlobHeader layout");

} // namespace VelCommon
