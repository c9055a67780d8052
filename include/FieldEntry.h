#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelCommon {

#pragma pack(push, 1)

/// One field definition of an extended configuration: which bits of the card's
/// bit stream form the field and how they are converted. Flags hold 0 or 1.
struct FieldEntry {
    uint8_t FieldValid;
    /// 0 to 3.
    uint8_t ConversionType;
    /// 0 to 31.
    uint8_t FixedFieldOutputLength;
    uint8_t ReverseBits;
    uint8_t ReverseBytes;
    uint8_t FiveBMS;
    uint8_t InvertBits;
    uint8_t ReverseAllBytes;
    uint8_t UseHash;
    /// One further wire bit, carried unchanged and not validated.
    uint8_t LowBitFlag;
    /// Wire byte 2 of the entry.
    uint8_t StartingBitPosition;
    /// Wire byte 3 of the entry.
    uint8_t BitCountOfField;

    static constexpr size_t WireSize = 4;

    /// Decodes the entry from the first four bytes; throws OrvantaException on fewer.
    static FieldEntry FromVector(std::vector<uint8_t> const& bytes);
    /// The four wire bytes; each value is taken from the low bits its wire field holds.
    std::vector<uint8_t> ToVector() const;
    /// Throws OrvantaException on the first value out of range.
    void Validate() const;

    bool operator==(FieldEntry const& other) const;
    bool operator!=(FieldEntry const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(FieldEntry) == 12, "FieldEntry layout");
static_assert(offsetof(FieldEntry, LowBitFlag) == 9, "FieldEntry layout");
static_assert(offsetof(FieldEntry, StartingBitPosition) == 10, "FieldEntry layout");
static_assert(offsetof(FieldEntry, BitCountOfField) == 11, "FieldEntry layout");

} // namespace VelCommon
