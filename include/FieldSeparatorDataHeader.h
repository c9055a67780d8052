#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelCommon {

#pragma pack(push, 1)

/// Header of an extended configuration: the structure version and the sizes and
/// counts of its field and separator entries. In memory one byte per value; on
/// the wire the first four bytes of the 128-byte image.
struct FieldSeparatorDataHeader {
    /// Structure version, greater than 0 (four bits on the wire).
    uint8_t Version;
    /// 4.
    uint8_t HeaderSize;
    /// Wire size of one field entry: 4.
    uint8_t FieldEntrySize;
    /// Field entries in use, 0 to 31.
    uint8_t FieldEntryCount;
    /// Wire size of one separator entry: 2.
    uint8_t SeparatorEntrySize;
    /// Separator entries in use, 0 to 31.
    uint8_t SeparatorEntryCount;
    /// Storage size in units of 8 bytes: 16.
    uint8_t MaxStorageSize;

    static constexpr size_t WireSize = 4;

    /// Decodes the header from the first four bytes; throws OrvantaException on
    /// fewer bytes. Entry sizes decode as twice their three wire bits.
    static FieldSeparatorDataHeader FromVector(std::vector<uint8_t> const& bytes);
    /// The four wire bytes; each value is taken from the low bits its wire field holds.
    std::vector<uint8_t> ToVector() const;
    /// Throws OrvantaException on the first value out of range.
    void Validate() const;

    bool operator==(FieldSeparatorDataHeader const& other) const;
    bool operator!=(FieldSeparatorDataHeader const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(FieldSeparatorDataHeader) == 7, "FieldSeparatorDataHeader layout");
static_assert(offsetof(FieldSeparatorDataHeader, FieldEntryCount) == 3, "FieldSeparatorDataHeader layout");
static_assert(offsetof(FieldSeparatorDataHeader, MaxStorageSize) == 6, "FieldSeparatorDataHeader layout");

} // namespace VelCommon
