#include "SeparatorCharacter.h"

#include <string>

#include "OrvantaException.h"

namespace VelCommon {

SeparatorCharacter SeparatorCharacter::FromVector(std::vector<uint8_t> const& bytes)
{
    if (bytes.size() < WireSize) {
        throw OrvantaException("SeparatorCharacter::FromVector requires at least 1 byte", "SeparatorCharacter", 13,
                               "FromVector");
    }
    SeparatorCharacter character{};
    character.USBKeyScanCode = bytes[0];
    character.SecondByte = bytes.size() >= 2 ? bytes[1] : uint8_t{0};
    return character;
}

std::vector<uint8_t> SeparatorCharacter::ToVector(uint8_t characterSize) const
{
    // The separator entry stores only "two bytes wide or not" (even or odd), so
    // the character is written in the width the decoder will read back.
    if (characterSize % 2 == 0) {
        return {USBKeyScanCode, SecondByte};
    }
    return {USBKeyScanCode};
}

void SeparatorCharacter::Validate() const
{
    ThrowExceptionForPropertyOutOfRange(std::string("SeparatorCharacter::USBKeyScanCode"), USBKeyScanCode, uint8_t{0},
                                        uint8_t{231});
}

bool SeparatorCharacter::operator==(SeparatorCharacter const& other) const
{
    return USBKeyScanCode == other.USBKeyScanCode && SecondByte == other.SecondByte;
}

bool SeparatorCharacter::operator!=(SeparatorCharacter const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
