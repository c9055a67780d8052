/*
 * Converts a separator entry between its two-byte form and its fields, range-checks it and
 * compares it. The first byte packs the valid flag (bit 7), the width flag (bit 6) and the
 * character count (bits 0 to 4); the second is the offset. The characters are not part of these
 * bytes, so neither conversion touches them, while Validate and the comparison do look at them.
 */
#include "SeparatorEntry.h"

#include <algorithm>
#include <string>

#include "OrvantaException.h"

namespace VelCommon {

SeparatorEntry SeparatorEntry::FromVector(std::vector<uint8_t> const& bytes)
{
    if (bytes.size() < WireSize) {
        throw OrvantaException("SeparatorEntry::FromVector requires at least 2 bytes", "SeparatorEntry", 14,
                               "FromVector");
    }
    SeparatorEntry entry{};
    entry.SeparatorValid = static_cast<uint8_t>((bytes[0] >> 7) & 0x01);
    // The field holds a width in bytes, not the raw bit: a first byte of 0xC3 gives valid 1, width
    // 2 and count 3.
    entry.CharacterSize = (bytes[0] & 0x40) != 0 ? uint8_t{2} : uint8_t{1};
    // Bit 5 carries nothing.
    entry.VirtualCharacterCount = static_cast<uint8_t>(bytes[0] & 0x1F);
    entry.ByteOffset = bytes[1];
    return entry;
}

std::vector<uint8_t> SeparatorEntry::ToVector() const
{
    // Only the parity is stored, so a CharacterSize of 4 would be read back as 2.
    uint8_t const wide = CharacterSize % 2 == 0 ? uint8_t{0x40} : uint8_t{0};
    return {
        static_cast<uint8_t>(((SeparatorValid & 0x01) << 7) | wide | (VirtualCharacterCount & 0x1F)),
        ByteOffset,
    };
}

void SeparatorEntry::Validate() const
{
    ThrowExceptionForPropertyOutOfRange(std::string("SeparatorEntry::SeparatorValid"), SeparatorValid, uint8_t{0},
                                        uint8_t{1});
    ThrowExceptionForPropertyOutOfRange(std::string("SeparatorEntry::CharacterSize"), CharacterSize, uint8_t{1},
                                        uint8_t{2});
    ThrowExceptionForPropertyOutOfRange(std::string("SeparatorEntry::VirtualCharacterCount"), VirtualCharacterCount,
                                        uint8_t{0}, uint8_t{31});
    // Slots past the count are not checked and may hold anything.
    for (size_t i = 0; i < VirtualCharacterCount; ++i) {
        characters[i].Validate();
    }
}

bool SeparatorEntry::operator==(SeparatorEntry const& other) const
{
    if (SeparatorValid != other.SeparatorValid || CharacterSize != other.CharacterSize ||
        VirtualCharacterCount != other.VirtualCharacterCount || ByteOffset != other.ByteOffset) {
        return false;
    }
    // Capped at MaxCharacters, so a count that never went through Validate cannot drive the loop
    // further.
    size_t const count = std::min<size_t>(VirtualCharacterCount, MaxCharacters);
    for (size_t i = 0; i < count; ++i) {
        if (characters[i] != other.characters[i]) {
            return false;
        }
    }
    return true;
}

bool SeparatorEntry::operator!=(SeparatorEntry const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
