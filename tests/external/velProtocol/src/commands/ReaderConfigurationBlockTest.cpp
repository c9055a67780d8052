/*
 * Checks how the five reader configuration blocks convert between 8 wire bytes, their fields and
 * their printed text. Typed tests put the rules common to all blocks through FromVector, ToVector
 * and ToString, taking the block's name and line count from BlockTraits. Since a round trip cannot
 * tell swapped fields apart, tables of wire positions then pin each field of blocks 1 to 4 to its
 * bits, and a separate test does so for block 5. Parameterized cases cover values too large for
 * their field, and the last tests compare the complete text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/ProtocolException.h"
#include "commands/ReaderConfiguration.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace VelProtocol;

// Holds the expected values that differ between block types in the typed tests. The primary
// template has no body, so a block added to the type list without its own specialization fails to
// compile where the traits are used.
template <class Block>
struct BlockTraits;
template <>
struct BlockTraits<ReaderConfigurationBlock1> {
    // Must equal the type name the decoder puts into its exception, both in the message and as the
    // file.
    static constexpr char const* name = "ReaderConfigurationBlock1";
    static constexpr size_t printedLines = 16;
};
template <>
struct BlockTraits<ReaderConfigurationBlock2> {
    static constexpr char const* name = "ReaderConfigurationBlock2";
    // Four fewer than the 19 rows of kBlock2Fields, because the fields named only with underscores
    // are not printed for this block.
    static constexpr size_t printedLines = 15;
};
template <>
struct BlockTraits<ReaderConfigurationBlock3> {
    static constexpr char const* name = "ReaderConfigurationBlock3";
    // One line for each of the 21 rows in kBlock3Fields; unlike in block 2, the underscore field
    // is printed here.
    static constexpr size_t printedLines = 21;
};
template <>
struct BlockTraits<ReaderConfigurationBlock4> {
    static constexpr char const* name = "ReaderConfigurationBlock4";
    static constexpr size_t printedLines = 15;
};
template <>
struct BlockTraits<ReaderConfigurationBlock5> {
    static constexpr char const* name = "ReaderConfigurationBlock5";
    // Seven lines for eight wire bytes, since CardType takes two bytes and prints as one number.
    static constexpr size_t printedLines = 7;
};

// Empty because each typed test builds its own blocks; the template only carries the block type,
// which the tests see as TypeParam.
template <class Block>
class ConfigurationBlockCodecTest : public ::testing::Test {};

using Blocks = ::testing::Types<ReaderConfigurationBlock1, ReaderConfigurationBlock2, ReaderConfigurationBlock3,
                                ReaderConfigurationBlock4, ReaderConfigurationBlock5>;
// Named by position, as gtest does by default; given explicitly because the
// macro without a name generator is a pedantic warning under clang.
struct BlocksNames {
    template <class T>
    static std::string GetName(int index)
    {
        return std::to_string(index);
    }
};
// Has to come before the TYPED_TESTs below, which are instantiated once for every type in Blocks.
TYPED_TEST_SUITE(ConfigurationBlockCodecTest, Blocks, BlocksNames);

// Every wire bit belongs to exactly one field, so any 8 bytes survive a
// decode and encode. The other bytes are held at 00 and at FF so a field that
// reads or writes a neighbour's bits shows up.
TYPED_TEST(ConfigurationBlockCodecTest, EveryByteValueAtEveryPositionRoundTrips)
{
    // A default-built block serves as the all-zero reference, so the inequality check below also
    // depends on default construction clearing every field.
    TypeParam const zeroBlock;
    // Two backgrounds, 8 positions and 256 values make 4096 decodes per block type. ASSERT is used
    // inside the loops so that one broken field stops the test at its first mismatch instead of
    // filling the log.
    for (uint8_t background : {uint8_t{0x00}, uint8_t{0xFF}}) {
        for (size_t position = 0; position < 8; ++position) {
            for (unsigned value = 0; value < 256; ++value) {
                Bytes wire(8, background);
                wire[position] = static_cast<uint8_t>(value);

                TypeParam const block = TypeParam::FromVector(wire);

                ASSERT_EQ(block.ToVector(), wire) << "position " << position << " value " << value;
                ASSERT_EQ(TypeParam::FromVector(block.ToVector()), block);
                // Equality must see every field, the reserved ones included.
                bool const allZero = std::all_of(wire.begin(), wire.end(), [](uint8_t b) { return b == 0; });
                // Only a wire of eight zeros may equal the reference. Background 00 with value 0
                // is that case; background FF never is, as seven bytes stay at FF.
                ASSERT_EQ(block != zeroBlock, !allZero) << "position " << position << " value " << value;
            }
        }
    }
}

TYPED_TEST(ConfigurationBlockCodecTest, DecodesOnlyTheFirstEightBytes)
{
    // The three trailing bytes use a value that does not occur among the first eight, so reading
    // past byte 7 would show in the result.
    Bytes const wire{1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE};

    EXPECT_EQ(TypeParam::FromVector(wire).ToVector(), Bytes(wire.begin(), wire.begin() + 8));
}

TYPED_TEST(ConfigurationBlockCodecTest, ShortInputIsRefusedNamingTheCommand)
{
    std::string const name = BlockTraits<TypeParam>::name;
    try {
        // Seven bytes is the longest input that is still too short. With a command name given, the
        // message starts with that name and goes on in lower case; the call without a name below
        // expects a capital "Reply" instead.
        TypeParam::FromVector(Bytes(7, 0x55), "GetConfigurationBlockWithSerialBinaryProtocol");
        FAIL() << "a 7-byte input must not be decoded";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "GetConfigurationBlockWithSerialBinaryProtocol: reply of 7 bytes is too short for " +
                                      name + " (8 bytes needed)");
        // GetFile is expected to return the block's type name, not a source path. The line number
        // is only required to be positive, so edits to the decoder do not break the test.
        EXPECT_EQ(e.GetFile(), name);
        EXPECT_EQ(e.GetFunction(), "FromVector");
        EXPECT_GT(e.GetLine(), 0);
    }
    try {
        // Empty input must take the same path as any other short input and report 0 bytes.
        TypeParam::FromVector(Bytes{});
        FAIL() << "an empty input must not be decoded";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "Reply of 0 bytes is too short for " + name + " (8 bytes needed)");
    }
}

TYPED_TEST(ConfigurationBlockCodecTest, TextHasOneLinePerPrintedFieldAndKeepsTheCallersText)
{
    std::string const text = TypeParam::FromVector(Bytes(8, 0xFF)).ToString("prefix\n");

    // rfind with start position 0 can match only at index 0, which makes this a "starts with"
    // check: the caller's text must come first and unchanged.
    ASSERT_EQ(text.rfind("prefix\n", 0), 0u);
    // The prefix brings one line feed of its own, hence the subtraction. For block 5 the text
    // holds 8 line feeds, 1 from the prefix and 7 from fields.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1,
              BlockTraits<TypeParam>::printedLines);
    EXPECT_EQ(text.back(), '\n');
}

// Decoding all-ones shows each field's width: whole bytes give 255, flags 1,
// bit fields their own mask.
TEST(ConfigurationBlockFieldTest, FieldWidthsFromAllOnes)
{
    Bytes const ones(8, 0xFF);

    auto const b1 = ReaderConfigurationBlock1::FromVector(ones);
    EXPECT_EQ(b1.FacDigitCount, 255);
    EXPECT_EQ(b1.IdDigitCount, 255);
    // Two 4-bit counts share one wire byte, so each tops out at 15 although its member is a whole
    // uint8_t.
    EXPECT_EQ(b1.StripLeadingParityCount, 15);
    EXPECT_EQ(b1.StripTrailingParityCount, 15);
    EXPECT_EQ(b1.IdBitCount, 255);
    EXPECT_EQ(b1.ExpectedBitCount, 255);
    EXPECT_EQ(b1.IdAndFacDelimiter, 255);
    EXPECT_EQ(b1.TerminationCharacter, 255);
    // The list copies the flags into uint8_t values so that one loop can check them; a failure
    // therefore does not say which flag was wrong.
    for (uint8_t flag : {b1.UseFixedLengthForFacAndId, b1.EnforceExpectedBitCount, b1.StripFacFromId,
                         b1.SendFacAfterStrippingIt, b1.UseIdAndFacDelimiter, b1.DisableKeystrokeTerminationCharacter,
                         b1.EnableContinuousRead, b1.DisableKeystroking}) {
        EXPECT_EQ(flag, 1);
    }

    auto const b2 = ReaderConfigurationBlock2::FromVector(ones);
    for (uint8_t whole : {b2._, b2.__, b2.DataHoldTime, b2.LockOutTime, b2.KeyPressTime, b2.KeyReleaseTime}) {
        EXPECT_EQ(whole, 255);
    }
    for (uint8_t flag : {b2.___, b2.EnableIdExtendedPrecision, b2.UseLowercaseHex, b2.EnableProxProEmulation,
                         b2.EnableHexadecimalId, b2.EnableHexadecimalFac, b2.UseIndividualIdAndFacNumberFormats,
                         b2.UseNumericKeypad, b2.ReaderSupportsReverseAllBytes, b2.ReaderSupportsAsciiExtended,
                         b2.ReaderSupportsExtendedMode, b2.EnableTalvernMode}) {
        EXPECT_EQ(flag, 1);
    }
    EXPECT_EQ(b2.____, 15);

    auto const b3 = ReaderConfigurationBlock3::FromVector(ones);
    for (uint8_t flag : {b3.EnableRedLed, b3.EnableGreenLed, b3.EnableOemRelay, b3.EnableOemBeeper, b3.UxLed,
                         b3.UseLeadingCharacters, b3.EnabledSoftwareControlledLed, b3.UseHexadecimalForBothFacAndId,
                         b3.InvertWiegandBits, b3.EnableBeepOnCardRead, b3.ReverseWiegandBits,
                         b3.ReverseWiegandBytes, b3.UseDataInvert}) {
        EXPECT_EQ(flag, 1);
    }
    // Three bits, the part of wire byte 0 left over by the five flags before it.
    EXPECT_EQ(b3._, 7);
    EXPECT_EQ(b3.LeadingCharacterCount, 15);
    EXPECT_EQ(b3.TrailingCharacterCount, 15);
    for (uint8_t whole : {b3.CardGoneCharacter1, b3.CardGoneCharacter2, b3.LeadingTrailingCharacter0,
                          b3.LeadingTrailingCharacter1, b3.LeadingTrailingCharacter2}) {
        EXPECT_EQ(whole, 255);
    }

    auto const b4 = ReaderConfigurationBlock4::FromVector(ones);
    for (uint8_t whole : {b4.LargeStripLeadingParityCount, b4.LargeStripTrailingParityCount, b4.CfgRb3, b4.CfgRb4,
                          b4.EnableExtendedMode}) {
        EXPECT_EQ(whole, 255);
    }
    for (uint8_t flag : {b4.UseIndividualIdAndFacFixedLengths, b4.UseFixedLengthFac, b4.UseFixedLengthId, b4.__,
                         b4.EnableFacExtendedPrecision, b4.____, b4.AzertyKeyboardShift}) {
        EXPECT_EQ(flag, 1);
    }
    // The widths here are 5 bits for 31 and 6 bits for 63; together with the flags beside them
    // they fill wire bytes 2, 5 and 6.
    EXPECT_EQ(b4._, 31);
    EXPECT_EQ(b4.___, 63);
    EXPECT_EQ(b4._____, 63);

    auto const b5 = ReaderConfigurationBlock5::FromVector(ones);
    // The braces make a temporary uint16_t, so EXPECT_EQ binds its reference to a copy and not to
    // the field itself. They also reject a wider integer type, which would need a narrowing
    // conversion.
    EXPECT_EQ(uint16_t{b5.CardType}, 0xFFFF);
    EXPECT_EQ(b5.DisableCardConfiguration, 255);
    EXPECT_EQ(b5.__, 255);
}

TEST(ConfigurationBlockFieldTest, Block1SampleDecodesFieldByField)
{
    // Byte 2, 0x53, splits into low nibble 3 for the leading count and high nibble 5 for the
    // trailing count. Byte 7, 0x81, has only bits 0 and 7 set, so the first and last flags read 1
    // and the six between them read 0.
    Bytes const wire{0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81};

    auto const block = ReaderConfigurationBlock1::FromVector(wire);

    EXPECT_EQ(block.FacDigitCount, 26);
    EXPECT_EQ(block.IdDigitCount, 10);
    EXPECT_EQ(block.StripLeadingParityCount, 3);
    EXPECT_EQ(block.StripTrailingParityCount, 5);
    EXPECT_EQ(block.IdBitCount, 26);
    EXPECT_EQ(block.ExpectedBitCount, 34);
    EXPECT_EQ(block.IdAndFacDelimiter, 44);
    EXPECT_EQ(block.TerminationCharacter, 13);
    EXPECT_EQ(block.UseFixedLengthForFacAndId, 1);
    EXPECT_EQ(block.EnforceExpectedBitCount, 0);
    EXPECT_EQ(block.StripFacFromId, 0);
    EXPECT_EQ(block.SendFacAfterStrippingIt, 0);
    EXPECT_EQ(block.UseIdAndFacDelimiter, 0);
    EXPECT_EQ(block.DisableKeystrokeTerminationCharacter, 0);
    EXPECT_EQ(block.EnableContinuousRead, 0);
    EXPECT_EQ(block.DisableKeystroking, 1);
    EXPECT_EQ(block.ToVector(), wire);
}

TEST(ConfigurationBlockFieldTest, Block2SampleDecodesReservedBitsApart)
{
    // Byte 6 is 0x01, which sets the underscore field at bit 0 and leaves its neighbour at bit 1
    // clear. Byte 7 is 0xF0: the low nibble decodes to 0 and the four flags above it to 1.
    auto const block = ReaderConfigurationBlock2::FromVector({0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0xF0});

    EXPECT_EQ(block.DataHoldTime, 20);
    EXPECT_EQ(block.___, 1);
    EXPECT_EQ(block.EnableIdExtendedPrecision, 0);
    EXPECT_EQ(block.____, 0);
    EXPECT_EQ(block.ReaderSupportsReverseAllBytes, 1);
    EXPECT_EQ(block.ReaderSupportsAsciiExtended, 1);
    EXPECT_EQ(block.ReaderSupportsExtendedMode, 1);
    EXPECT_EQ(block.EnableTalvernMode, 1);
}

TEST(ConfigurationBlockFieldTest, Block5CardTypeIsLittleEndian)
{
    // The low byte comes first: 0x34 + 0x12 * 256 = 0x1234, printed in decimal as 4660. Big-endian
    // decoding would give 0x3412.
    auto const block = ReaderConfigurationBlock5::FromVector({0x01, 0x34, 0x12, 0, 0, 0, 0, 0});

    EXPECT_EQ(block.DisableCardConfiguration, 1);
    EXPECT_EQ(uint16_t{block.CardType}, 0x1234);
    EXPECT_NE(block.ToString("").find("CardType: 4660\n"), std::string::npos);
}

// Where each field lives on the wire, listed field by field: setting only a
// field's own wire bits must set that field alone, to its full width, and
// that field alone must encode back to those bits. A field decoded from a
// neighbour's bits (two fields swapped) fails here even though a round trip
// and the text form still look right.
template <class Block>
struct WireField {
    char const* name;
    // Points to a uint8_t member, so the 16-bit CardType cannot be listed; block 5 therefore has
    // its own test below instead of a table.
    uint8_t Block::*member;
    size_t wireByte;
    // Counted from the least significant bit of the wire byte. firstBit + width must not exceed 8,
    // because a row describes bits of one byte only.
    unsigned firstBit;
    unsigned width;
};

// Checks each row in both directions. Decoding is compared against the whole table, so a bit
// reaching a second field is reported with both names. Only listed fields are checked, which means
// a new field needs a row. The array size is deduced from the table.
template <class Block, size_t N>
void ExpectFieldsAtTheirWireBits(WireField<Block> const (&fields)[N])
{
    for (WireField<Block> const& field : fields) {
        // The shift is done in unsigned, so a width of 8 works too: 256 - 1 = 255. For
        // StripTrailingParityCount, width 4 gives mask 0x0F, and first bit 4 puts 0xF0 into wire
        // byte 2.
        uint8_t const mask = static_cast<uint8_t>((1u << field.width) - 1u);
        Bytes wire(8, 0);
        wire[field.wireByte] = static_cast<uint8_t>(mask << field.firstBit);

        Block const decoded = Block::FromVector(wire);
        for (WireField<Block> const& other : fields) {
            // Rows are told apart by address, so exactly one row per pass expects the mask and the
            // rest expect 0.
            EXPECT_EQ(decoded.*other.member, &other == &field ? mask : 0)
                << "decoding the bits of " << field.name << " into " << other.name;
        }

        // Relies on a default-built block being all zero: anything else left in it would appear in
        // the encoded bytes and fail the comparison.
        Block alone;
        alone.*field.member = mask;
        EXPECT_EQ(alone.ToVector(), wire) << "encoding " << field.name;
    }
}

// Each row gives name, member, wire byte, first bit and width. The widths add up to 64 bits, so
// the table covers the whole block without gaps or overlaps; keep it that way when a field is
// split or moved.
WireField<ReaderConfigurationBlock1> const kBlock1Fields[] = {
    {"FacDigitCount", &ReaderConfigurationBlock1::FacDigitCount, 0, 0, 8},
    {"IdDigitCount", &ReaderConfigurationBlock1::IdDigitCount, 1, 0, 8},
    {"StripLeadingParityCount", &ReaderConfigurationBlock1::StripLeadingParityCount, 2, 0, 4},
    {"StripTrailingParityCount", &ReaderConfigurationBlock1::StripTrailingParityCount, 2, 4, 4},
    {"IdBitCount", &ReaderConfigurationBlock1::IdBitCount, 3, 0, 8},
    {"ExpectedBitCount", &ReaderConfigurationBlock1::ExpectedBitCount, 4, 0, 8},
    {"IdAndFacDelimiter", &ReaderConfigurationBlock1::IdAndFacDelimiter, 5, 0, 8},
    {"TerminationCharacter", &ReaderConfigurationBlock1::TerminationCharacter, 6, 0, 8},
    {"UseFixedLengthForFacAndId", &ReaderConfigurationBlock1::UseFixedLengthForFacAndId, 7, 0, 1},
    {"EnforceExpectedBitCount", &ReaderConfigurationBlock1::EnforceExpectedBitCount, 7, 1, 1},
    {"StripFacFromId", &ReaderConfigurationBlock1::StripFacFromId, 7, 2, 1},
    {"SendFacAfterStrippingIt", &ReaderConfigurationBlock1::SendFacAfterStrippingIt, 7, 3, 1},
    {"UseIdAndFacDelimiter", &ReaderConfigurationBlock1::UseIdAndFacDelimiter, 7, 4, 1},
    {"DisableKeystrokeTerminationCharacter", &ReaderConfigurationBlock1::DisableKeystrokeTerminationCharacter, 7, 5,
     1},
    {"EnableContinuousRead", &ReaderConfigurationBlock1::EnableContinuousRead, 7, 6, 1},
    {"DisableKeystroking", &ReaderConfigurationBlock1::DisableKeystroking, 7, 7, 1},
};

// Fields named with underscores are listed as well. They are missing from this block's text, so
// their position is checked here and not by the text test.
WireField<ReaderConfigurationBlock2> const kBlock2Fields[] = {
    {"_", &ReaderConfigurationBlock2::_, 0, 0, 8},
    {"__", &ReaderConfigurationBlock2::__, 1, 0, 8},
    {"DataHoldTime", &ReaderConfigurationBlock2::DataHoldTime, 2, 0, 8},
    {"LockOutTime", &ReaderConfigurationBlock2::LockOutTime, 3, 0, 8},
    {"KeyPressTime", &ReaderConfigurationBlock2::KeyPressTime, 4, 0, 8},
    {"KeyReleaseTime", &ReaderConfigurationBlock2::KeyReleaseTime, 5, 0, 8},
    {"___", &ReaderConfigurationBlock2::___, 6, 0, 1},
    {"EnableIdExtendedPrecision", &ReaderConfigurationBlock2::EnableIdExtendedPrecision, 6, 1, 1},
    {"UseLowercaseHex", &ReaderConfigurationBlock2::UseLowercaseHex, 6, 2, 1},
    {"EnableProxProEmulation", &ReaderConfigurationBlock2::EnableProxProEmulation, 6, 3, 1},
    {"EnableHexadecimalId", &ReaderConfigurationBlock2::EnableHexadecimalId, 6, 4, 1},
    {"EnableHexadecimalFac", &ReaderConfigurationBlock2::EnableHexadecimalFac, 6, 5, 1},
    {"UseIndividualIdAndFacNumberFormats", &ReaderConfigurationBlock2::UseIndividualIdAndFacNumberFormats, 6, 6, 1},
    {"UseNumericKeypad", &ReaderConfigurationBlock2::UseNumericKeypad, 6, 7, 1},
    {"____", &ReaderConfigurationBlock2::____, 7, 0, 4},
    {"ReaderSupportsReverseAllBytes", &ReaderConfigurationBlock2::ReaderSupportsReverseAllBytes, 7, 4, 1},
    {"ReaderSupportsAsciiExtended", &ReaderConfigurationBlock2::ReaderSupportsAsciiExtended, 7, 5, 1},
    {"ReaderSupportsExtendedMode", &ReaderConfigurationBlock2::ReaderSupportsExtendedMode, 7, 6, 1},
    {"EnableTalvernMode", &ReaderConfigurationBlock2::EnableTalvernMode, 7, 7, 1},
};

// Bytes 0 and 4 are the shared ones besides the flag byte 1: five flags plus a 3-bit field, and
// two 4-bit counts with the leading count in the low half.
WireField<ReaderConfigurationBlock3> const kBlock3Fields[] = {
    {"EnableRedLed", &ReaderConfigurationBlock3::EnableRedLed, 0, 0, 1},
    {"EnableGreenLed", &ReaderConfigurationBlock3::EnableGreenLed, 0, 1, 1},
    {"EnableOemRelay", &ReaderConfigurationBlock3::EnableOemRelay, 0, 2, 1},
    {"EnableOemBeeper", &ReaderConfigurationBlock3::EnableOemBeeper, 0, 3, 1},
    {"UxLed", &ReaderConfigurationBlock3::UxLed, 0, 4, 1},
    {"_", &ReaderConfigurationBlock3::_, 0, 5, 3},
    {"UseLeadingCharacters", &ReaderConfigurationBlock3::UseLeadingCharacters, 1, 0, 1},
    {"EnabledSoftwareControlledLed", &ReaderConfigurationBlock3::EnabledSoftwareControlledLed, 1, 1, 1},
    {"UseHexadecimalForBothFacAndId", &ReaderConfigurationBlock3::UseHexadecimalForBothFacAndId, 1, 2, 1},
    {"InvertWiegandBits", &ReaderConfigurationBlock3::InvertWiegandBits, 1, 3, 1},
    {"EnableBeepOnCardRead", &ReaderConfigurationBlock3::EnableBeepOnCardRead, 1, 4, 1},
    {"ReverseWiegandBits", &ReaderConfigurationBlock3::ReverseWiegandBits, 1, 5, 1},
    {"ReverseWiegandBytes", &ReaderConfigurationBlock3::ReverseWiegandBytes, 1, 6, 1},
    {"UseDataInvert", &ReaderConfigurationBlock3::UseDataInvert, 1, 7, 1},
    {"CardGoneCharacter1", &ReaderConfigurationBlock3::CardGoneCharacter1, 2, 0, 8},
    {"CardGoneCharacter2", &ReaderConfigurationBlock3::CardGoneCharacter2, 3, 0, 8},
    {"LeadingCharacterCount", &ReaderConfigurationBlock3::LeadingCharacterCount, 4, 0, 4},
    {"TrailingCharacterCount", &ReaderConfigurationBlock3::TrailingCharacterCount, 4, 4, 4},
    {"LeadingTrailingCharacter0", &ReaderConfigurationBlock3::LeadingTrailingCharacter0, 5, 0, 8},
    {"LeadingTrailingCharacter1", &ReaderConfigurationBlock3::LeadingTrailingCharacter1, 6, 0, 8},
    {"LeadingTrailingCharacter2", &ReaderConfigurationBlock3::LeadingTrailingCharacter2, 7, 0, 8},
};

// Bytes 2, 5 and 6 each mix flags with a wider field above them: 3 flags and 5 bits, then twice 2
// flags and 6 bits.
WireField<ReaderConfigurationBlock4> const kBlock4Fields[] = {
    {"LargeStripLeadingParityCount", &ReaderConfigurationBlock4::LargeStripLeadingParityCount, 0, 0, 8},
    {"LargeStripTrailingParityCount", &ReaderConfigurationBlock4::LargeStripTrailingParityCount, 1, 0, 8},
    {"UseIndividualIdAndFacFixedLengths", &ReaderConfigurationBlock4::UseIndividualIdAndFacFixedLengths, 2, 0, 1},
    {"UseFixedLengthFac", &ReaderConfigurationBlock4::UseFixedLengthFac, 2, 1, 1},
    {"UseFixedLengthId", &ReaderConfigurationBlock4::UseFixedLengthId, 2, 2, 1},
    {"_", &ReaderConfigurationBlock4::_, 2, 3, 5},
    {"CfgRb3", &ReaderConfigurationBlock4::CfgRb3, 3, 0, 8},
    {"CfgRb4", &ReaderConfigurationBlock4::CfgRb4, 4, 0, 8},
    {"__", &ReaderConfigurationBlock4::__, 5, 0, 1},
    {"EnableFacExtendedPrecision", &ReaderConfigurationBlock4::EnableFacExtendedPrecision, 5, 1, 1},
    {"___", &ReaderConfigurationBlock4::___, 5, 2, 6},
    {"____", &ReaderConfigurationBlock4::____, 6, 0, 1},
    {"AzertyKeyboardShift", &ReaderConfigurationBlock4::AzertyKeyboardShift, 6, 1, 1},
    {"_____", &ReaderConfigurationBlock4::_____, 6, 2, 6},
    {"EnableExtendedMode", &ReaderConfigurationBlock4::EnableExtendedMode, 7, 0, 8},
};

TEST(ConfigurationBlockWireTest, Block1FieldsSitAtTheirWireBits)
{
    ExpectFieldsAtTheirWireBits(kBlock1Fields);
}

TEST(ConfigurationBlockWireTest, Block2FieldsSitAtTheirWireBits)
{
    ExpectFieldsAtTheirWireBits(kBlock2Fields);
}

TEST(ConfigurationBlockWireTest, Block3FieldsSitAtTheirWireBits)
{
    ExpectFieldsAtTheirWireBits(kBlock3Fields);
}

TEST(ConfigurationBlockWireTest, Block4FieldsSitAtTheirWireBits)
{
    ExpectFieldsAtTheirWireBits(kBlock4Fields);
}

TEST(ConfigurationBlockWireTest, Block5FieldsSitAtTheirWireBytes)
{
    // All eight wire bytes get different values, so two exchanged fields or the two halves of
    // CardType in the wrong order would show. CardType 0x3322 must go out as 0x22, then 0x33.
    ReaderConfigurationBlock5 block;
    block.DisableCardConfiguration = 0x11;
    block.CardType = 0x3322;
    block.SetHighPriorityCardType = 0x44;
    block.CarrowindCompatibilityCharacter = 0x55;
    block.CarrowindCharacterCount = 0x66;
    block._ = 0x77;
    block.__ = 0x88;
    Bytes const wire{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

    EXPECT_EQ(block.ToVector(), wire);
    auto const decoded = ReaderConfigurationBlock5::FromVector(wire);
    EXPECT_EQ(decoded.DisableCardConfiguration, 0x11);
    EXPECT_EQ(uint16_t{decoded.CardType}, 0x3322);
    EXPECT_EQ(decoded.SetHighPriorityCardType, 0x44);
    EXPECT_EQ(decoded.CarrowindCompatibilityCharacter, 0x55);
    EXPECT_EQ(decoded.CarrowindCharacterCount, 0x66);
    EXPECT_EQ(decoded._, 0x77);
    EXPECT_EQ(decoded.__, 0x88);
}

// Encoding: each wire byte is the OR of its fields, and only a field's own
// bits reach the wire, so a flag of 2 or an oversized bit field cannot spill
// into its neighbours.
struct EncodeCase {
    char const* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing and
    // convert to it. Each builds its own block and returns the encoded bytes.
    std::vector<uint8_t> (*encode)();
    // The one wire byte expected to hold a value; the test requires the other seven to be 0.
    size_t wireByte;
    uint8_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of EncodeCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(EncodeCase const& c, std::ostream* os) { *os << c.name; }

EncodeCase const kEncodeCases[] = {
    {"Block3Counts",
     [] {
         // The leading count fills the low nibble and the trailing count the high one: 2 | 1 << 4
         // = 0x12.
         ReaderConfigurationBlock3 b;
         b.LeadingCharacterCount = 2;
         b.TrailingCharacterCount = 1;
         return b.ToVector();
     },
     4, 0x12},
    {"Block4ReservedAndPrecision",
     [] {
         // 63 << 2 = 0xFC and the precision flag at bit 1 adds 0x02, which gives 0xFE; bit 0
         // belongs to another field and stays clear.
         ReaderConfigurationBlock4 b;
         b.___ = 63;
         b.EnableFacExtendedPrecision = 1;
         return b.ToVector();
     },
     5, 0xFE},
    {"Block1FlagOfTwoSendsNothing",
     [] {
         // A flag keeps only its lowest bit. 2 has that bit clear and sends nothing, where an
         // unmasked value would set the neighbouring EnforceExpectedBitCount. 3 is reduced to 1
         // and lands at bit 7 as 0x80.
         ReaderConfigurationBlock1 b;
         b.UseFixedLengthForFacAndId = 2;
         b.DisableKeystroking = 3;
         return b.ToVector();
     },
     7, 0x80},
    {"Block1NibbleKeepsItsLowBits",
     [] {
         // 0x13 & 0x0F = 0x03. The dropped bit 4 would otherwise count as 1 in
         // StripTrailingParityCount, which shares the byte.
         ReaderConfigurationBlock1 b;
         b.StripLeadingParityCount = 0x13;
         return b.ToVector();
     },
     2, 0x03},
    {"Block3ThreeBitFieldKeepsItsLowBits",
     [] {
         // 0xFF is cut to 7, and 7 << 5 = 0xE0, so the five LED, relay and beeper flags below it
         // stay 0.
         ReaderConfigurationBlock3 b;
         b._ = 0xFF;
         return b.ToVector();
     },
     0, 0xE0},
    {"Block2ReservedNibbleKeepsItsLowBits",
     [] {
         // 0x1F is cut to 0x0F; its fifth bit would otherwise switch on
         // ReaderSupportsReverseAllBytes.
         ReaderConfigurationBlock2 b;
         b.____ = 0x1F;
         return b.ToVector();
     },
     7, 0x0F},
    {"Block4FiveBitFieldKeepsItsLowBits",
     [] {
         // 0x21 is cut to 5 bits, leaving 1, and 1 << 3 = 0x08. UseFixedLengthId at bit 2 adds
         // 0x04, so the byte is 0x0C.
         ReaderConfigurationBlock4 b;
         b._ = 0x21;
         b.UseFixedLengthId = 1;
         return b.ToVector();
     },
     2, 0x0C},
    {"Block5CardTypeHighByte",
     [] {
         // The low byte of 0xAB00 is 0, so wire byte 1 stays empty and only byte 2 carries a
         // value, which fits the rule of one non-zero byte per case.
         ReaderConfigurationBlock5 b;
         b.CardType = 0xAB00;
         return b.ToVector();
     },
     2, 0xAB},
};

class ConfigurationBlockEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ConfigurationBlockEncodeTest, WireByteIsTheOrOfItsFieldsOwnBits)
{
    Bytes const wire = GetParam().encode();
    // ASSERT, because the loop's expectations about positions make sense only for a full 8-byte
    // block.
    ASSERT_EQ(wire.size(), 8u);
    for (size_t i = 0; i < wire.size(); ++i) {
        EXPECT_EQ(wire[i], i == GetParam().wireByte ? GetParam().expected : 0) << "wire byte " << i;
    }
}

// The case name becomes part of the test name, so names in the table must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, ConfigurationBlockEncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](::testing::TestParamInfo<EncodeCase> const& info) { return std::string(info.param.name); });

// The text forms, label for label; blocks are decoded from bytes that give
// neighbouring fields different values, so a label on the wrong field shows.
TEST(ConfigurationBlockTextTest, Block1)
{
    auto const block = ReaderConfigurationBlock1::FromVector({0x1A, 0x0A, 0x53, 0x1A, 0x22, 0x2C, 0x0D, 0x81});

    // Comparing the complete string fixes order, labels and line ends at once. This block's labels
    // are written out with spaces, while blocks 2 to 5 print the member names.
    EXPECT_EQ(block.ToString(""),
              "FAC Digit Count: 26\n"
              "ID Digit Count: 10\n"
              "Strip Leading Parity Count: 3\n"
              "Strip Trailing Parity Count: 5\n"
              "ID Bit Count: 26\n"
              "Expected Bit Count: 34\n"
              "ID and FAC Delimiter: 44\n"
              "Termination Character: 13\n"
              "Use Fixed Length for FAC and ID: 1\n"
              "Enforce Expected Bit Count: 0\n"
              "Strip FAC from ID: 0\n"
              "Send FAC after Stripping It: 0\n"
              "Use ID and FAC Delimiter: 0\n"
              "Disable Keystroke Termination Character: 0\n"
              "Enable Continuous Read: 0\n"
              "Disable Keystroking: 1\n");
}

TEST(ConfigurationBlockTextTest, Block2LeavesOutTheReservedFields)
{
    // The omitted fields are given non-zero bits (0x11, 0x22, bit 0 of 0xAB and the low nibble of
    // 0x5C), so printing one would add a line. In 0xAB, bits 1 to 7 read 1, 0, 1, 0, 1, 0, 1, so
    // adjacent flags always differ.
    auto const block = ReaderConfigurationBlock2::FromVector({0x11, 0x22, 0x14, 0x33, 0x44, 0x55, 0xAB, 0x5C});

    EXPECT_EQ(block.ToString(""),
              "DataHoldTime: 20\n"
              "LockOutTime: 51\n"
              "KeyPressTime: 68\n"
              "KeyReleaseTime: 85\n"
              "EnableIdExtendedPrecision: 1\n"
              "UseLowercaseHex: 0\n"
              "EnableProxProEmulation: 1\n"
              "EnableHexadecimalId: 0\n"
              "EnableHexadecimalFac: 1\n"
              "UseIndividualIdAndFacNumberFormats: 0\n"
              "UseNumericKeypad: 1\n"
              "ReaderSupportsReverseAllBytes: 1\n"
              "ReaderSupportsAsciiExtended: 0\n"
              "ReaderSupportsExtendedMode: 1\n"
              "EnableTalvernMode: 0\n");
}

TEST(ConfigurationBlockTextTest, Block3)
{
    // 0x35 gives the five flags 1, 0, 1, 0, 1 and leaves 1 in the top three bits. 0xA6 gives, from
    // bit 0 up, 0, 1, 1, 0, 0, 1, 0, 1. In 0x12 the low nibble is the leading count 2 and the high
    // nibble the trailing count 1.
    auto const block = ReaderConfigurationBlock3::FromVector({0x35, 0xA6, 0x41, 0x42, 0x12, 0x2A, 0x2B, 0x2C});

    EXPECT_EQ(block.ToString(""),
              "EnableRedLed: 1\n"
              "EnableGreenLed: 0\n"
              "EnableOemRelay: 1\n"
              "EnableOemBeeper: 0\n"
              "UxLed: 1\n"
              "_: 1\n"
              "UseLeadingCharacters: 0\n"
              "EnabledSoftwareControlledLed: 1\n"
              "UseHexadecimalForBothFacAndId: 1\n"
              "InvertWiegandBits: 0\n"
              "EnableBeepOnCardRead: 0\n"
              "ReverseWiegandBits: 1\n"
              "ReverseWiegandBytes: 0\n"
              "UseDataInvert: 1\n"
              "CardGoneCharacter1: 65\n"
              "CardGoneCharacter2: 66\n"
              "LeadingCharacterCount: 2\n"
              "TrailingCharacterCount: 1\n"
              "LeadingTrailingCharacter0: 42\n"
              "LeadingTrailingCharacter1: 43\n"
              "LeadingTrailingCharacter2: 44\n");
}

TEST(ConfigurationBlockTextTest, Block4)
{
    // 0x5D holds the flags 1, 0, 1 in its low bits and 0x5D >> 3 = 11 above them. 0xFE gives 0, 1
    // and 63, and 0x06 gives 0, 1 and 1, each read from bit 0 upwards.
    auto const block = ReaderConfigurationBlock4::FromVector({0x14, 0x07, 0x5D, 0x21, 0x22, 0xFE, 0x06, 0x01});

    EXPECT_EQ(block.ToString(""),
              "LargeStripLeadingParityCount: 20\n"
              "LargeStripTrailingParityCount: 7\n"
              "UseIndividualIdAndFacFixedLengths: 1\n"
              "UseFixedLengthFac: 0\n"
              "UseFixedLengthId: 1\n"
              "_: 11\n"
              "CfgRb3: 33\n"
              "CfgRb4: 34\n"
              "__: 0\n"
              "EnableFacExtendedPrecision: 1\n"
              "___: 63\n"
              "____: 0\n"
              "AzertyKeyboardShift: 1\n"
              "_____: 1\n"
              "EnableExtendedMode: 1\n");
}

TEST(ConfigurationBlockTextTest, Block5)
{
    // The second and third bytes join into the single CardType line, 0x1234 = 4660; the remaining
    // values 1 to 6 each occur once, so a label on the wrong field changes the text.
    auto const block = ReaderConfigurationBlock5::FromVector({0x01, 0x34, 0x12, 0x02, 0x03, 0x04, 0x05, 0x06});

    EXPECT_EQ(block.ToString(""),
              "DisableCardConfiguration: 1\n"
              "CardType: 4660\n"
              "SetHighPriorityCardType: 2\n"
              "CarrowindCompatibilityCharacter: 3\n"
              "CarrowindCharacterCount: 4\n"
              "_: 5\n"
              "__: 6\n");
}

} // namespace
