#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelCommon {

#pragma pack(push, 1)

/// One character of a separator: a USB key scan code and, for separators whose
/// characters are two bytes wide, a second byte.
struct SeparatorCharacter {
    /// 0 to 231.
    uint8_t USBKeyScanCode;
    /// Used only when the separator's characters are two bytes wide.
    uint8_t SecondByte;

    static constexpr size_t WireSize = 1;

    /// Decodes the character from the first byte, and the second byte when there
    /// is one (else SecondByte is 0); throws OrvantaException on an empty vector.
    static SeparatorCharacter FromVector(std::vector<uint8_t> const& bytes);
    /// The wire bytes for a separator of the given character size: two bytes when
    /// the size is even, one when it is odd, matching how the separator entry
    /// encodes its size.
    std::vector<uint8_t> ToVector(uint8_t characterSize) const;
    /// Throws OrvantaException when the scan code is out of range.
    void Validate() const;

    bool operator==(SeparatorCharacter const& other) const;
    bool operator!=(SeparatorCharacter const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(SeparatorCharacter) == 2, "SeparatorCharacter layout");

} // namespace VelCommon
