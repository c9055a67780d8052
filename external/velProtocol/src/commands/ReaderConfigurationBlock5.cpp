/*
 * Converts configuration block 5 between 8 wire bytes, struct and text by naming each member
 * directly instead of using a field table. No member shares a byte with another, and CardType
 * spans two bytes, low byte first. The byte order is written out in both FromVector and ToVector,
 * so the two must change together, and a new member also has to be added to ToString and the
 * equality test.
 */
#include "commands/ReaderConfigurationBlock5.h"

#include "commands/ConfigurationBlockFields.h"

namespace VelProtocol {

namespace {
// The unsigned parameter widens one-byte members, so they print as decimal numbers: 65 gives "65",
// not "A".
void AppendLine(std::string& text, char const* label, unsigned value)
{
    text += label;
    text += std::to_string(value);
    text += "\n";
}
} // namespace

ReaderConfigurationBlock5 ReaderConfigurationBlock5::FromVector(std::vector<uint8_t> const& data,
                                                                std::string const& commandName)
{
    // The indexing below is unchecked, so this length test must stay ahead of it.
    ConfigurationBlockFields::RequireBlockBytes(data, commandName, "ReaderConfigurationBlock5", 19);
    ReaderConfigurationBlock5 block;
    block.DisableCardConfiguration = data[0];
    // Little-endian: bytes 0x34 and 0x12 give 0x1234, or 4660. The shift is done in int, so the
    // high byte is not lost before the cast.
    block.CardType = static_cast<uint16_t>(data[1] | (data[2] << 8));
    block.SetHighPriorityCardType = data[3];
    block.CarrowindCompatibilityCharacter = data[4];
    block.CarrowindCharacterCount = data[5];
    block._ = data[6];
    block.__ = data[7];
    return block;
}

std::vector<uint8_t> ReaderConfigurationBlock5::ToVector() const
{
    // List order is wire order. The casts are required because the CardType expressions have type
    // int, which a braced list of bytes does not accept without one.
    return {DisableCardConfiguration,
            static_cast<uint8_t>(CardType & 0xFF),
            static_cast<uint8_t>(CardType >> 8),
            SetHighPriorityCardType,
            CarrowindCompatibilityCharacter,
            CarrowindCharacterCount,
            _,
            __};
}

std::string ReaderConfigurationBlock5::ToString(std::string text) const
{
    AppendLine(text, "DisableCardConfiguration: ", DisableCardConfiguration);
    AppendLine(text, "CardType: ", CardType);
    AppendLine(text, "SetHighPriorityCardType: ", SetHighPriorityCardType);
    AppendLine(text, "CarrowindCompatibilityCharacter: ", CarrowindCompatibilityCharacter);
    AppendLine(text, "CarrowindCharacterCount: ", CarrowindCharacterCount);
    AppendLine(text, "_: ", _);
    AppendLine(text, "__: ", __);
    return text;
}

bool ReaderConfigurationBlock5::operator==(ReaderConfigurationBlock5 const& other) const
{
    // The two reserved bytes count as well, so blocks that differ only there are unequal.
    return DisableCardConfiguration == other.DisableCardConfiguration && CardType == other.CardType &&
           SetHighPriorityCardType == other.SetHighPriorityCardType &&
           CarrowindCompatibilityCharacter == other.CarrowindCompatibilityCharacter &&
           CarrowindCharacterCount == other.CarrowindCharacterCount && _ == other._ && __ == other.__;
}

bool ReaderConfigurationBlock5::operator!=(ReaderConfigurationBlock5 const& other) const
{
    return !(*this == other);
}

} // namespace VelProtocol
