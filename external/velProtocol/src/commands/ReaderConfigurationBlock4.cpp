/*
 * Converts configuration block 4 between wire bytes, struct and text, and compares blocks, using
 * one table of bit positions for all four tasks. Reserved runs of 1, 5 or 6 bits sit between the
 * named flags and have entries of their own, so they survive a round trip and are printed under
 * their underscore names.
 */
#include "commands/ReaderConfigurationBlock4.h"

#include <utility>

#include "commands/ConfigurationBlockFields.h"

namespace VelProtocol {

namespace {

using Field = ConfigurationBlockFields::Field<ReaderConfigurationBlock4>;

// Field order is memory order and text order.
Field const kFields[] = {
    {&ReaderConfigurationBlock4::LargeStripLeadingParityCount, 0, 0, 8, "LargeStripLeadingParityCount: "},
    {&ReaderConfigurationBlock4::LargeStripTrailingParityCount, 1, 0, 8, "LargeStripTrailingParityCount: "},
    {&ReaderConfigurationBlock4::UseIndividualIdAndFacFixedLengths, 2, 0, 1, "UseIndividualIdAndFacFixedLengths: "},
    {&ReaderConfigurationBlock4::UseFixedLengthFac, 2, 1, 1, "UseFixedLengthFac: "},
    {&ReaderConfigurationBlock4::UseFixedLengthId, 2, 2, 1, "UseFixedLengthId: "},
    {&ReaderConfigurationBlock4::_, 2, 3, 5, "_: "},
    {&ReaderConfigurationBlock4::CfgRb3, 3, 0, 8, "CfgRb3: "},
    {&ReaderConfigurationBlock4::CfgRb4, 4, 0, 8, "CfgRb4: "},
    {&ReaderConfigurationBlock4::__, 5, 0, 1, "__: "},
    {&ReaderConfigurationBlock4::EnableFacExtendedPrecision, 5, 1, 1, "EnableFacExtendedPrecision: "},
    {&ReaderConfigurationBlock4::___, 5, 2, 6, "___: "},
    {&ReaderConfigurationBlock4::____, 6, 0, 1, "____: "},
    {&ReaderConfigurationBlock4::AzertyKeyboardShift, 6, 1, 1, "AzertyKeyboardShift: "},
    {&ReaderConfigurationBlock4::_____, 6, 2, 6, "_____: "},
    {&ReaderConfigurationBlock4::EnableExtendedMode, 7, 0, 8, "EnableExtendedMode: "},
};

} // namespace

ReaderConfigurationBlock4 ReaderConfigurationBlock4::FromVector(std::vector<uint8_t> const& data,
                                                                  std::string const& commandName)
{
    // Short input stops here with an exception, so no partly filled block is returned.
    ConfigurationBlockFields::RequireBlockBytes(data, commandName, "ReaderConfigurationBlock4", 37);
    // A wire byte 2 of 0x1D sets UseIndividualIdAndFacFixedLengths and UseFixedLengthId, leaves
    // UseFixedLengthFac 0 and puts 3 in the reserved member for bits 3 to 7.
    return ConfigurationBlockFields::Decode(kFields, data);
}

std::vector<uint8_t> ReaderConfigurationBlock4::ToVector() const
{
    // EnableExtendedMode fills the whole of wire byte 7 despite its flag-like name, so a value
    // such as 2 is sent unchanged rather than cut to one bit.
    return ConfigurationBlockFields::Encode(kFields, *this);
}

std::string ReaderConfigurationBlock4::ToString(std::string text) const
{
    // Lines follow the table order, so moving an entry changes the text even when the wire
    // positions stay the same.
    return ConfigurationBlockFields::AppendText(kFields, *this, std::move(text));
}

bool ReaderConfigurationBlock4::operator==(ReaderConfigurationBlock4 const& other) const
{
    return ConfigurationBlockFields::Equal(kFields, *this, other);
}

bool ReaderConfigurationBlock4::operator!=(ReaderConfigurationBlock4 const& other) const
{
    return !(*this == other);
}

} // namespace VelProtocol
