/*
 * Converts configuration block 2 between wire bytes, struct and text through one field table
 * shared by all its operations. The table covers all 64 wire bits, including the four underscore
 * members, which keeps reserved bits intact when a block is decoded and encoded again. Those four
 * have a null label instead of text, so they travel on the wire but are left out of the printed
 * form.
 */
#include "commands/ReaderConfigurationBlock2.h"

#include <utility>

#include "commands/ConfigurationBlockFields.h"

namespace VelProtocol {

namespace {

using Field = ConfigurationBlockFields::Field<ReaderConfigurationBlock2>;

// Field order is memory order and text order.
Field const kFields[] = {
    {&ReaderConfigurationBlock2::_, 0, 0, 8, nullptr},
    {&ReaderConfigurationBlock2::__, 1, 0, 8, nullptr},
    {&ReaderConfigurationBlock2::DataHoldTime, 2, 0, 8, "DataHoldTime: "},
    {&ReaderConfigurationBlock2::LockOutTime, 3, 0, 8, "LockOutTime: "},
    {&ReaderConfigurationBlock2::KeyPressTime, 4, 0, 8, "KeyPressTime: "},
    {&ReaderConfigurationBlock2::KeyReleaseTime, 5, 0, 8, "KeyReleaseTime: "},
    {&ReaderConfigurationBlock2::___, 6, 0, 1, nullptr},
    {&ReaderConfigurationBlock2::EnableIdExtendedPrecision, 6, 1, 1, "EnableIdExtendedPrecision: "},
    {&ReaderConfigurationBlock2::UseLowercaseHex, 6, 2, 1, "UseLowercaseHex: "},
    {&ReaderConfigurationBlock2::EnableProxProEmulation, 6, 3, 1, "EnableProxProEmulation: "},
    {&ReaderConfigurationBlock2::EnableHexadecimalId, 6, 4, 1, "EnableHexadecimalId: "},
    {&ReaderConfigurationBlock2::EnableHexadecimalFac, 6, 5, 1, "EnableHexadecimalFac: "},
    {&ReaderConfigurationBlock2::UseIndividualIdAndFacNumberFormats, 6, 6, 1, "UseIndividualIdAndFacNumberFormats: "},
    {&ReaderConfigurationBlock2::UseNumericKeypad, 6, 7, 1, "UseNumericKeypad: "},
    {&ReaderConfigurationBlock2::____, 7, 0, 4, nullptr},
    {&ReaderConfigurationBlock2::ReaderSupportsReverseAllBytes, 7, 4, 1, "ReaderSupportsReverseAllBytes: "},
    {&ReaderConfigurationBlock2::ReaderSupportsAsciiExtended, 7, 5, 1, "ReaderSupportsAsciiExtended: "},
    {&ReaderConfigurationBlock2::ReaderSupportsExtendedMode, 7, 6, 1, "ReaderSupportsExtendedMode: "},
    {&ReaderConfigurationBlock2::EnableTalvernMode, 7, 7, 1, "EnableTalvernMode: "},
};

} // namespace

ReaderConfigurationBlock2 ReaderConfigurationBlock2::FromVector(std::vector<uint8_t> const& data,
                                                                  std::string const& commandName)
{
    // Refuses input shorter than 8 bytes before the table is applied; bytes after the eighth are
    // not part of this block.
    ConfigurationBlockFields::RequireBlockBytes(data, commandName, "ReaderConfigurationBlock2", 41);
    // Each flag becomes its own 0 or 1: a wire byte 7 of 0xA3 gives 3 in the reserved low four
    // bits, then sets ReaderSupportsAsciiExtended (bit 5) and EnableTalvernMode (bit 7).
    return ConfigurationBlockFields::Decode(kFields, data);
}

std::vector<uint8_t> ReaderConfigurationBlock2::ToVector() const
{
    // The reserved members are encoded too, so a block read from a reader and changed in one field
    // keeps its other bits.
    return ConfigurationBlockFields::Encode(kFields, *this);
}

std::string ReaderConfigurationBlock2::ToString(std::string text) const
{
    // Prints 15 of the 19 members, so two blocks that differ just in reserved bits give the same
    // text. The parameter is moved because it is not used again here.
    return ConfigurationBlockFields::AppendText(kFields, *this, std::move(text));
}

bool ReaderConfigurationBlock2::operator==(ReaderConfigurationBlock2 const& other) const
{
    // Uses the full table, not the printed subset, so equal text does not imply equal blocks.
    return ConfigurationBlockFields::Equal(kFields, *this, other);
}

bool ReaderConfigurationBlock2::operator!=(ReaderConfigurationBlock2 const& other) const
{
    return !(*this == other);
}

} // namespace VelProtocol
