/*
 * Converts configuration block 1 between its 8 wire bytes, its struct and its text, and compares
 * two such blocks. The kFields table gives each member its wire byte, lowest bit, width in bits
 * and text label. Decoding, encoding, printing and comparing all pass that one table to the
 * ConfigurationBlockFields helpers, so a field's position is stated once and the directions cannot
 * drift apart.
 */
#include "commands/ReaderConfigurationBlock1.h"

#include <utility>

#include "commands/ConfigurationBlockFields.h"

namespace VelProtocol {

namespace {

using Field = ConfigurationBlockFields::Field<ReaderConfigurationBlock1>;

// Field order is memory order and text order.
Field const kFields[] = {
    {&ReaderConfigurationBlock1::FacDigitCount, 0, 0, 8, "FAC Digit Count: "},
    {&ReaderConfigurationBlock1::IdDigitCount, 1, 0, 8, "ID Digit Count: "},
    {&ReaderConfigurationBlock1::StripLeadingParityCount, 2, 0, 4, "Strip Leading Parity Count: "},
    {&ReaderConfigurationBlock1::StripTrailingParityCount, 2, 4, 4, "Strip Trailing Parity Count: "},
    {&ReaderConfigurationBlock1::IdBitCount, 3, 0, 8, "ID Bit Count: "},
    {&ReaderConfigurationBlock1::ExpectedBitCount, 4, 0, 8, "Expected Bit Count: "},
    {&ReaderConfigurationBlock1::IdAndFacDelimiter, 5, 0, 8, "ID and FAC Delimiter: "},
    {&ReaderConfigurationBlock1::TerminationCharacter, 6, 0, 8, "Termination Character: "},
    {&ReaderConfigurationBlock1::UseFixedLengthForFacAndId, 7, 0, 1, "Use Fixed Length for FAC and ID: "},
    {&ReaderConfigurationBlock1::EnforceExpectedBitCount, 7, 1, 1, "Enforce Expected Bit Count: "},
    {&ReaderConfigurationBlock1::StripFacFromId, 7, 2, 1, "Strip FAC from ID: "},
    {&ReaderConfigurationBlock1::SendFacAfterStrippingIt, 7, 3, 1, "Send FAC after Stripping It: "},
    {&ReaderConfigurationBlock1::UseIdAndFacDelimiter, 7, 4, 1, "Use ID and FAC Delimiter: "},
    {&ReaderConfigurationBlock1::DisableKeystrokeTerminationCharacter, 7, 5, 1, "Disable Keystroke Termination Character: "},
    {&ReaderConfigurationBlock1::EnableContinuousRead, 7, 6, 1, "Enable Continuous Read: "},
    {&ReaderConfigurationBlock1::DisableKeystroking, 7, 7, 1, "Disable Keystroking: "},
};

} // namespace

ReaderConfigurationBlock1 ReaderConfigurationBlock1::FromVector(std::vector<uint8_t> const& data,
                                                                  std::string const& commandName)
{
    // The length check has to come before decoding, because the table refers to wire bytes 0 to 7
    // and shorter input must end in an exception.
    ConfigurationBlockFields::RequireBlockBytes(data, commandName, "ReaderConfigurationBlock1", 38);
    // Splits shared bytes by lowest bit and width: a wire byte 2 of 0x53 gives
    // StripLeadingParityCount 3 from the low four bits and StripTrailingParityCount 5 from the
    // high four.
    return ConfigurationBlockFields::Decode(kFields, data);
}

std::vector<uint8_t> ReaderConfigurationBlock1::ToVector() const
{
    // Packs the 16 members back into 8 bytes; with only UseFixedLengthForFacAndId and
    // EnableContinuousRead set, wire byte 7 becomes 0x01 + 0x40 = 0x41.
    return ConfigurationBlockFields::Encode(kFields, *this);
}

// Takes the text by value, so a caller must use the returned string; passing one block's result to
// the next builds a single report.
std::string ReaderConfigurationBlock1::ToString(std::string text) const
{
    return ConfigurationBlockFields::AppendText(kFields, *this, std::move(text));
}

bool ReaderConfigurationBlock1::operator==(ReaderConfigurationBlock1 const& other) const
{
    return ConfigurationBlockFields::Equal(kFields, *this, other);
}

bool ReaderConfigurationBlock1::operator!=(ReaderConfigurationBlock1 const& other) const
{
    // Defined as the negation of equality so that the two operators cannot disagree when a field
    // is added.
    return !(*this == other);
}

} // namespace VelProtocol
