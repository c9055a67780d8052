/*
 * Converts configuration block 3 between wire bytes, struct and text, and compares blocks, with
 * one field table driving each operation. Bytes 0 and 1 are mostly single-bit flags, byte 4 holds
 * two 4-bit counts, and the remaining bytes map to one member each. The reserved member has a
 * label here, so it appears in the text as well as on the wire.
 */
#include "commands/ReaderConfigurationBlock3.h"

#include <utility>

#include "commands/ConfigurationBlockFields.h"

namespace VelProtocol {

namespace {

using Field = ConfigurationBlockFields::Field<ReaderConfigurationBlock3>;

// Field order is memory order and text order.
Field const kFields[] = {
    {&ReaderConfigurationBlock3::EnableRedLed, 0, 0, 1, "EnableRedLed: "},
    {&ReaderConfigurationBlock3::EnableGreenLed, 0, 1, 1, "EnableGreenLed: "},
    {&ReaderConfigurationBlock3::EnableOemRelay, 0, 2, 1, "EnableOemRelay: "},
    {&ReaderConfigurationBlock3::EnableOemBeeper, 0, 3, 1, "EnableOemBeeper: "},
    {&ReaderConfigurationBlock3::UxLed, 0, 4, 1, "UxLed: "},
    {&ReaderConfigurationBlock3::_, 0, 5, 3, "_: "},
    {&ReaderConfigurationBlock3::UseLeadingCharacters, 1, 0, 1, "UseLeadingCharacters: "},
    {&ReaderConfigurationBlock3::EnabledSoftwareControlledLed, 1, 1, 1, "EnabledSoftwareControlledLed: "},
    {&ReaderConfigurationBlock3::UseHexadecimalForBothFacAndId, 1, 2, 1, "UseHexadecimalForBothFacAndId: "},
    {&ReaderConfigurationBlock3::InvertWiegandBits, 1, 3, 1, "InvertWiegandBits: "},
    {&ReaderConfigurationBlock3::EnableBeepOnCardRead, 1, 4, 1, "EnableBeepOnCardRead: "},
    {&ReaderConfigurationBlock3::ReverseWiegandBits, 1, 5, 1, "ReverseWiegandBits: "},
    {&ReaderConfigurationBlock3::ReverseWiegandBytes, 1, 6, 1, "ReverseWiegandBytes: "},
    {&ReaderConfigurationBlock3::UseDataInvert, 1, 7, 1, "UseDataInvert: "},
    {&ReaderConfigurationBlock3::CardGoneCharacter1, 2, 0, 8, "CardGoneCharacter1: "},
    {&ReaderConfigurationBlock3::CardGoneCharacter2, 3, 0, 8, "CardGoneCharacter2: "},
    {&ReaderConfigurationBlock3::LeadingCharacterCount, 4, 0, 4, "LeadingCharacterCount: "},
    {&ReaderConfigurationBlock3::TrailingCharacterCount, 4, 4, 4, "TrailingCharacterCount: "},
    {&ReaderConfigurationBlock3::LeadingTrailingCharacter0, 5, 0, 8, "LeadingTrailingCharacter0: "},
    {&ReaderConfigurationBlock3::LeadingTrailingCharacter1, 6, 0, 8, "LeadingTrailingCharacter1: "},
    {&ReaderConfigurationBlock3::LeadingTrailingCharacter2, 7, 0, 8, "LeadingTrailingCharacter2: "},
};

} // namespace

ReaderConfigurationBlock3 ReaderConfigurationBlock3::FromVector(std::vector<uint8_t> const& data,
                                                                  std::string const& commandName)
{
    // Guarantees the 8 bytes that the table's highest index, 7, depends on; a longer vector is
    // accepted and its tail is ignored.
    ConfigurationBlockFields::RequireBlockBytes(data, commandName, "ReaderConfigurationBlock3", 43);
    // Values are shifted down to start at bit 0: a wire byte 0 of 0xA1 gives EnableRedLed 1 and
    // the reserved 3-bit member 5, with the four flags between them 0.
    return ConfigurationBlockFields::Decode(kFields, data);
}

std::vector<uint8_t> ReaderConfigurationBlock3::ToVector() const
{
    // Two counts share wire byte 4, so LeadingCharacterCount 1 and TrailingCharacterCount 2 become
    // 0x21. Each has room for 0 to 15, and higher bits do not reach the wire.
    return ConfigurationBlockFields::Encode(kFields, *this);
}

std::string ReaderConfigurationBlock3::ToString(std::string text) const
{
    // Character members are printed as decimal codes, not as characters: a CardGoneCharacter1 of
    // 13 gives the line "CardGoneCharacter1: 13".
    return ConfigurationBlockFields::AppendText(kFields, *this, std::move(text));
}

bool ReaderConfigurationBlock3::operator==(ReaderConfigurationBlock3 const& other) const
{
    // Takes both blocks through the same table as encoding, so a member left out of the table
    // would be missed by comparison as well as by the wire form.
    return ConfigurationBlockFields::Equal(kFields, *this, other);
}

bool ReaderConfigurationBlock3::operator!=(ReaderConfigurationBlock3 const& other) const
{
    return !(*this == other);
}

} // namespace VelProtocol
