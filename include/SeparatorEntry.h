#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SeparatorCharacter.h"

namespace VelCommon {

#pragma pack(push, 1)

/// One separator of an extended configuration: a short sequence of USB key codes
/// typed between fields. On the wire the entry is two bytes; its characters sit
/// in the image's character area.
struct SeparatorEntry {
    static constexpr size_t MaxCharacters = 31;

    uint8_t SeparatorValid;
    /// Bytes per character on the wire: 1 or 2.
    uint8_t CharacterSize;
    /// Characters in use, 0 to 31.
    uint8_t VirtualCharacterCount;
    /// Offset of the entry's first character within the character area.
    uint8_t ByteOffset;
    SeparatorCharacter characters[MaxCharacters];

    static constexpr size_t WireSize = 2;

    /// Decodes the entry from the first two bytes, with all characters zero;
    /// throws OrvantaException on fewer bytes.
    static SeparatorEntry FromVector(std::vector<uint8_t> const& bytes);
    /// The two wire bytes (without the characters). A character size other than
    /// 1 or 2 is written as 2 when even and 1 when odd.
    std::vector<uint8_t> ToVector() const;
    /// Throws OrvantaException on the first value out of range, then validates
    /// each character in use.
    void Validate() const;

    /// The four leading bytes and the characters in use (at most 31) are compared.
    bool operator==(SeparatorEntry const& other) const;
    bool operator!=(SeparatorEntry const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(SeparatorEntry) == 66, "SeparatorEntry layout");
static_assert(offsetof(SeparatorEntry, characters) == 4, "SeparatorEntry layout");

} // namespace VelCommon
