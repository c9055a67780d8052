/*
 * Checks the conversion between the flat reader configuration record and its five-block form, in
 * both directions, and the mapping of block 3 onto LED settings. One table drives the field tests:
 * each row puts a value at a byte offset in one form, converts it, and compares the whole result
 * byte by byte, so a stray change elsewhere also fails. Separate tests cover what a single row
 * cannot show: fixed members, metadata, refused values, partly finished reads, added characters
 * and a full round trip. Reads work on a record the caller supplies, so what it holds beforehand
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "LedConfiguration.h"
#include "OrvantaException.h"
#include "ReaderConfigurationStruct.h"
#include "ReaderMetadataStruct.h"
#include "commands/ReaderConfiguration.h"
#include "reader/ReaderConfigurationConversion.h"

namespace {

using VelCommon::ReaderConfiguration;
using Blocks = VelProtocol::ReaderConfiguration;

// Copies the record's raw memory, padding included, so two records compare equal only if every
// byte matches. That lets a test notice a change in a member it does not name.
template <typename Record>
std::vector<uint8_t> BytesOf(Record const& record)
{
    auto const* p = reinterpret_cast<uint8_t const*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(record));
}

// Stores the low byte first: 0x1234 with width 2 becomes 0x34, 0x12. The bytes are later copied
// straight into multi-byte members, so this matches a little-endian host. The caller must keep
// offset + width inside the vector, since the index is unchecked, and width at most 4, since a
// 32-bit value cannot be shifted by 32 or more.
void Put(std::vector<uint8_t>& bytes, size_t offset, size_t width, uint32_t value)
{
    for (size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Copying with memcpy instead of casting the vector's data avoids alignment and aliasing trouble.
// It reads sizeof(Record) bytes whatever the vector's length, so the vector must be at least that
// long.
template <typename Record>
Record FromBytes(std::vector<uint8_t> const& bytes)
{
    Record record{};
    std::memcpy(&record, bytes.data(), sizeof(record));
    return record;
}

// One member of the five blocks, by its place in the whole block record.
struct Member {
    size_t offset;
    // Given by hand in each row, unlike the flat width, which FLAT takes from the field itself. It
    // is 1 in every row but CardType, which uses 2, so a block member that changes size needs its
    // row changed too.
    size_t width;
    uint32_t value;
};

// Adds the block's place in the whole record to the member's place in its block, giving an offset
// that Put can use directly. The sum has no parentheses, which is fine as a lone initializer in a
// Member but would go wrong inside a larger expression.
#define B1(member) offsetof(Blocks, Block1) + offsetof(VelProtocol::ReaderConfigurationBlock1, member)
#define B2(member) offsetof(Blocks, Block2) + offsetof(VelProtocol::ReaderConfigurationBlock2, member)
#define B3(member) offsetof(Blocks, Block3) + offsetof(VelProtocol::ReaderConfigurationBlock3, member)
#define B4(member) offsetof(Blocks, Block4) + offsetof(VelProtocol::ReaderConfigurationBlock4, member)
#define B5(member) offsetof(Blocks, Block5) + offsetof(VelProtocol::ReaderConfigurationBlock5, member)
// Expands to two initializers, the offset and the size, and so fills both flatOffset and
// flatWidth. The order of those two members in FieldCase must stay as it is.
#define FLAT(field) offsetof(ReaderConfiguration, field), sizeof(ReaderConfiguration::field)

// One row serves both directions. For DataHoldTime70 the write turns the flat 70 into block byte
// 1, and the read turns that 1 into 50, so flatValue and readBack may differ where the conversion
// loses detail.
struct FieldCase {
    char const* label;
    size_t flatOffset;
    size_t flatWidth;
    uint32_t flatValue;
    // What the write puts in the blocks; also what the read starts from.
    std::vector<Member> block;
    // The flat value read back from those block members; none where the read
    // goes through the record's add operations (checked with the characters
    // below) or the field is not transferred.
    std::optional<uint32_t> readBack;
    // The block 2 capability members are read but never written from the flat
    // record: the write leaves them as the metadata has them (0 here).
    bool writtenFromFlat = true;
};

// GoogleTest finds this overload through the parameter's namespace and uses it in failure
// messages. Without it the parameter would be shown as a dump of raw bytes.
void PrintTo(FieldCase const& c, std::ostream* os)
{
    *os << c.label;
}

// The values sit at the edges of each rule. Hold and lock-out times are stored in steps of 50 ms
// and key times in steps of 4 ms, rounded down: 149 gives 2 and reads back as 100, 7 gives 1 and
// reads back as 4. A parity total fills the block 1 count up to 15 and puts the rest in block 4,
// so 20 becomes 15 + 5 and 142 becomes 15 + 127. Flags given as 2 are written as 2 but read back
// as 1.
std::vector<FieldCase> const kFieldCases = {
    {"FacDigitCount", FLAT(FacDigitCount), 26, {{B1(FacDigitCount), 1, 26}}, 26},
    {"IdDigitCount", FLAT(IdDigitCount), 9, {{B1(IdDigitCount), 1, 9}}, 9},
    {"LeadingParity14", FLAT(TotalStripLeadingParityCount), 14, {{B1(StripLeadingParityCount), 1, 14}}, 14},
    {"LeadingParity15", FLAT(TotalStripLeadingParityCount), 15, {{B1(StripLeadingParityCount), 1, 15}}, 15},
    {"LeadingParity20",
     FLAT(TotalStripLeadingParityCount),
     20,
     {{B1(StripLeadingParityCount), 1, 15}, {B4(LargeStripLeadingParityCount), 1, 5}},
     20},
    {"LeadingParity142",
     FLAT(TotalStripLeadingParityCount),
     142,
     {{B1(StripLeadingParityCount), 1, 15}, {B4(LargeStripLeadingParityCount), 1, 127}},
     142},
    {"TrailingParity14", FLAT(TotalStripTrailingParityCount), 14, {{B1(StripTrailingParityCount), 1, 14}}, 14},
    {"TrailingParity15", FLAT(TotalStripTrailingParityCount), 15, {{B1(StripTrailingParityCount), 1, 15}}, 15},
    {"TrailingParity20",
     FLAT(TotalStripTrailingParityCount),
     20,
     {{B1(StripTrailingParityCount), 1, 15}, {B4(LargeStripTrailingParityCount), 1, 5}},
     20},
    {"TrailingParity142",
     FLAT(TotalStripTrailingParityCount),
     142,
     {{B1(StripTrailingParityCount), 1, 15}, {B4(LargeStripTrailingParityCount), 1, 127}},
     142},
    {"IdBitCount", FLAT(IdBitCount), 0xA7, {{B1(IdBitCount), 1, 0xA7}}, 0xA7},
    {"ExpectedBitCount", FLAT(ExpectedBitCount), 0xFF, {{B1(ExpectedBitCount), 1, 0xFF}}, 0xFF},
    {"IdAndFacDelimiter", FLAT(IdAndFacDelimiter), ':', {{B1(IdAndFacDelimiter), 1, ':'}}, ':'},
    {"TerminationCharacter", FLAT(TerminationCharacter), 0x0D, {{B1(TerminationCharacter), 1, 0x0D}}, 0x0D},
    {"UseFixedLengthForFacAndId", FLAT(UseFixedLengthForFacAndId), 2, {{B1(UseFixedLengthForFacAndId), 1, 2}}, 1},
    {"EnforceExpectedBitCount", FLAT(EnforceExpectedBitCount), 1, {{B1(EnforceExpectedBitCount), 1, 1}}, 1},
    {"StripFacFromId", FLAT(StripFacFromId), 2, {{B1(StripFacFromId), 1, 2}}, 1},
    {"SendFacAfterStripping", FLAT(SendFacAfterStripping), 1, {{B1(SendFacAfterStrippingIt), 1, 1}}, 1},
    {"UseIdAndFacDelimiter", FLAT(UseIdAndFacDelimiter), 2, {{B1(UseIdAndFacDelimiter), 1, 2}}, 1},
    {"DisableKeystrokeTerminationCharacter",
     FLAT(DisableKeystrokeTerminationCharacter),
     1,
     {{B1(DisableKeystrokeTerminationCharacter), 1, 1}},
     1},
    {"EnableContinuousRead", FLAT(EnableContinuousRead), 1, {{B1(EnableContinuousRead), 1, 1}}, 1},
    {"DisableKeystroking", FLAT(DisableKeystroking), 2, {{B1(DisableKeystroking), 1, 2}}, 1},
    {"LegacyBitStreamTimeOutMs", FLAT(LegacyBitStreamTimeOutMs), 1020, {}, std::nullopt},
    {"DataHoldTime12750", FLAT(DataHoldTimeMs), 12750, {{B2(DataHoldTime), 1, 255}}, 12750},
    {"DataHoldTime70", FLAT(DataHoldTimeMs), 70, {{B2(DataHoldTime), 1, 1}}, 50},
    {"LockOutTime100", FLAT(LockOutTimeMs), 100, {{B2(LockOutTime), 1, 2}}, 100},
    {"LockOutTime149", FLAT(LockOutTimeMs), 149, {{B2(LockOutTime), 1, 2}}, 100},
    {"KeyPressTime1020", FLAT(KeyPressTimeMs), 1020, {{B2(KeyPressTime), 1, 255}}, 1020},
    {"KeyPressTime7", FLAT(KeyPressTimeMs), 7, {{B2(KeyPressTime), 1, 1}}, 4},
    {"KeyReleaseTime8", FLAT(KeyReleaseTimeMs), 8, {{B2(KeyReleaseTime), 1, 2}}, 8},
    {"EnableIdExtendedPrecision", FLAT(EnableIdExtendedPrecision), 1, {{B2(EnableIdExtendedPrecision), 1, 1}}, 1},
    {"UseLowercaseHex", FLAT(UseLowercaseHex), 2, {{B2(UseLowercaseHex), 1, 2}}, 1},
    {"EnableProxProEmulation", FLAT(EnableProxProEmulation), 1, {{B2(EnableProxProEmulation), 1, 1}}, 1},
    {"EnableHexadecimalId", FLAT(EnableHexadecimalId), 1, {{B2(EnableHexadecimalId), 1, 1}}, 1},
    {"EnableHexadecimalFac", FLAT(EnableHexadecimalFac), 1, {{B2(EnableHexadecimalFac), 1, 1}}, 1},
    {"UseIndividualIdAndFacNumberFormats",
     FLAT(UseIndividualIdAndFacNumberFormats),
     1,
     {{B2(UseIndividualIdAndFacNumberFormats), 1, 1}},
     1},
    {"UseNumericKeypad", FLAT(UseNumericKeypad), 1, {{B2(UseNumericKeypad), 1, 1}}, 1},
    {"ReaderSupportsReverseAllBytes",
     FLAT(ReaderSupportsReverseAllBytes),
     1,
     {{B2(ReaderSupportsReverseAllBytes), 1, 2}},
     1,
     false},
    {"ReaderSupportsAsciiExtended",
     FLAT(ReaderSupportsAsciiExtended),
     1,
     {{B2(ReaderSupportsAsciiExtended), 1, 1}},
     1,
     false},
    {"ReaderSupportsExtendedMode",
     FLAT(ReaderSupportsExtendedMode),
     1,
     {{B2(ReaderSupportsExtendedMode), 1, 1}},
     1,
     false},
    {"EnableTalvernMode", FLAT(EnableTalvernMode), 1, {{B2(EnableTalvernMode), 1, 1}}, 1, false},
    {"EnableRedLed", FLAT(EnableRedLed), 1, {{B3(EnableRedLed), 1, 1}}, 1},
    {"EnableGreenLed", FLAT(EnableGreenLed), 2, {{B3(EnableGreenLed), 1, 2}}, 1},
    {"EnableOemRelay", FLAT(EnableOemRelay), 1, {{B3(EnableOemRelay), 1, 1}}, 1},
    {"EnableOemBeeper", FLAT(EnableOemBeeper), 1, {{B3(EnableOemBeeper), 1, 1}}, 1},
    {"UsbBootDevice", FLAT(UsbBootDevice), 1, {}, std::nullopt},
    {"UseLeadingCharacters", FLAT(UseLeadingCharacters), 1, {{B3(UseLeadingCharacters), 1, 1}}, 1},
    {"EnabledSoftwareControlledLed",
     FLAT(EnabledSoftwareControlledLed),
     1,
     {{B3(EnabledSoftwareControlledLed), 1, 1}},
     1},
    {"UseHexadecimalForBothFacAndId",
     FLAT(UseHexadecimalForBothFacAndId),
     1,
     {{B3(UseHexadecimalForBothFacAndId), 1, 1}},
     1},
    {"InvertWiegandBits", FLAT(InvertWiegandBits), 1, {{B3(InvertWiegandBits), 1, 1}}, 1},
    {"EnableBeepOnCardRead", FLAT(EnableBeepOnCardRead), 1, {{B3(EnableBeepOnCardRead), 1, 1}}, 1},
    {"ReverseWiegandBits", FLAT(ReverseWiegandBits), 1, {{B3(ReverseWiegandBits), 1, 1}}, 1},
    {"ReverseWiegandBytes", FLAT(ReverseWiegandBytes), 1, {{B3(ReverseWiegandBytes), 1, 1}}, 1},
    {"UseDataInvert", FLAT(UseDataInvert), 1, {{B3(UseDataInvert), 1, 1}}, 1},
    {"CardGoneCharacter1", FLAT(CardGoneCharacter1), 'X', {{B3(CardGoneCharacter1), 1, 'X'}}, 'X'},
    {"CardGoneCharacter2", FLAT(CardGoneCharacter2), 'Y', {{B3(CardGoneCharacter2), 1, 'Y'}}, std::nullopt},
    {"LeadingCharacterCount", FLAT(LeadingCharacterCount), 2, {{B3(LeadingCharacterCount), 1, 2}}, std::nullopt},
    {"TrailingCharacterCount", FLAT(TrailingCharacterCount), 3, {{B3(TrailingCharacterCount), 1, 3}}, std::nullopt},
    {"LeadingTrailingCharacter0",
     FLAT(LeadingTrailingCharacter0),
     'a',
     {{B3(LeadingTrailingCharacter0), 1, 'a'}},
     std::nullopt},
    {"LeadingTrailingCharacter1",
     FLAT(LeadingTrailingCharacter1),
     'b',
     {{B3(LeadingTrailingCharacter1), 1, 'b'}},
     std::nullopt},
    {"LeadingTrailingCharacter2",
     FLAT(LeadingTrailingCharacter2),
     'c',
     {{B3(LeadingTrailingCharacter2), 1, 'c'}},
     std::nullopt},
    {"UseIndividualIdAndFacFixedLengths",
     FLAT(UseIndividualIdAndFacFixedLengths),
     1,
     {{B4(UseIndividualIdAndFacFixedLengths), 1, 1}},
     1},
    {"UseFixedLengthFac", FLAT(UseFixedLengthFac), 1, {{B4(UseFixedLengthFac), 1, 1}}, 1},
    {"UseFixedLengthId", FLAT(UseFixedLengthId), 2, {{B4(UseFixedLengthId), 1, 2}}, 1},
    {"CfgRb3", FLAT(CfgRb3), 0xC3, {{B4(CfgRb3), 1, 0xC3}}, 0xC3},
    {"CfgRb4", FLAT(CfgRb4), 0x5A, {{B4(CfgRb4), 1, 0x5A}}, 0x5A},
    {"EnableFacExtendedPrecision", FLAT(EnableFacExtendedPrecision), 1, {{B4(EnableFacExtendedPrecision), 1, 1}}, 1},
    {"AzertyKeyboardShift", FLAT(AzertyKeyboardShift), 1, {{B4(AzertyKeyboardShift), 1, 1}}, 1},
    {"EnableExtendedMode", FLAT(EnableExtendedMode), 1, {{B4(EnableExtendedMode), 1, 1}}, 1},
    {"DisableCardConfiguration", FLAT(DisableCardConfiguration), 1, {{B5(DisableCardConfiguration), 1, 1}}, 1},
    {"CardType", FLAT(CardType), 0x1234, {{B5(CardType), 2, 0x1234}}, 0x1234},
    {"HighPriorityCardType", FLAT(HighPriorityCardType), 2, {{B5(SetHighPriorityCardType), 1, 2}}, 1},
    {"CarrowindCompatibilityCharacter",
     FLAT(CarrowindCompatibilityCharacter),
     0x7E,
     {{B5(CarrowindCompatibilityCharacter), 1, 0x7E}},
     0x7E},
    {"CarrowindCharacterCount", FLAT(CarrowindCharacterCount), 4, {{B5(CarrowindCharacterCount), 1, 4}}, 4},
};

// Leaves out the rows without a readBack value, so the read test can dereference the optional
// without checking it. Those rows still run in the write test.
std::vector<FieldCase> ReadCases()
{
    std::vector<FieldCase> cases;
    for (FieldCase const& c : kFieldCases) {
        if (c.readBack) {
            cases.push_back(c);
        }
    }
    return cases;
}

// Two suites are needed because a suite runs all its tests on all its values, and the write and
// read tests take different sets of rows.
class ConfigurationFieldWriteTest : public ::testing::TestWithParam<FieldCase> {};
class ConfigurationFieldReadTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ConfigurationFieldWriteTest, WritesItsBlockMembersAndNothingElse)
{
    FieldCase const& c = GetParam();
    std::vector<uint8_t> flatBytes(sizeof(ReaderConfiguration), 0);
    // Places the raw value in the record's bytes, going around the setters. This is how a flag can
    // hold 2, and how one test body can reach any field by offset.
    Put(flatBytes, c.flatOffset, c.flatWidth, c.flatValue);
    ReaderConfiguration const flat = FromBytes<ReaderConfiguration>(flatBytes);

    // The write adds constants of its own, such as the 1 expected in Block2.___ further down, so
    // the expected bytes start from a converted empty record and not from zeros.
    std::vector<uint8_t> expected = BytesOf(Vel::ToReaderConfigurationBlocks(ReaderConfiguration{}));
    // For the capability rows the expected bytes stay at the baseline: the flat flag is 1, yet the
    // blocks must look as if it were 0. Rows with an empty block list, such as UsbBootDevice, end
    // up with the same expectation.
    if (c.writtenFromFlat) {
        for (Member const& member : c.block) {
            Put(expected, member.offset, member.width, member.value);
        }
    }
    EXPECT_EQ(BytesOf(Vel::ToReaderConfigurationBlocks(flat)), expected);
}

TEST_P(ConfigurationFieldReadTest, ReadsBackFromItsBlockMembers)
{
    FieldCase const& c = GetParam();
    // The blocks start as plain zeros, without the constant the write puts in Block2.___, so the
    // read has to work without it.
    std::vector<uint8_t> blockBytes(sizeof(Blocks), 0);
    for (Member const& member : c.block) {
        Put(blockBytes, member.offset, member.width, member.value);
    }
    ReaderConfiguration flat{};
    Vel::FillReaderConfigurationFromBlocks(FromBytes<Blocks>(blockBytes), flat);

    // Every byte outside the row's field must still be zero after the read. This catches a block
    // member that is copied to the wrong flat field or to a second one.
    std::vector<uint8_t> expected(sizeof(ReaderConfiguration), 0);
    Put(expected, c.flatOffset, c.flatWidth, *c.readBack);
    EXPECT_EQ(BytesOf(flat), expected);
}

// The label becomes the last part of the test's name. GoogleTest wants these suffixes unique
// within an instantiation and made of letters, digits and underscores, so a new row needs a label
// that fits.
std::string FieldLabel(::testing::TestParamInfo<FieldCase> const& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Fields, ConfigurationFieldWriteTest, ::testing::ValuesIn(kFieldCases), FieldLabel);
INSTANTIATE_TEST_SUITE_P(Fields, ConfigurationFieldReadTest, ::testing::ValuesIn(ReadCases()), FieldLabel);

#undef B1
#undef B2
#undef B3
#undef B4
#undef B5
#undef FLAT

TEST(ConfigurationWriteTest, ReservedMembersGetTheirFixedValues)
{
    // Every flat byte set, with the times kept in range so the write goes through.
    ReaderConfiguration flat{};
    // Setting all bits also makes each 16-bit time 65535, which the write refuses, hence the four
    // assignments that follow. The other fields keep all their bits set, and the write is still
    // expected to go through.
    std::memset(&flat, 0xFF, sizeof(flat));
    // The highest times that fit a block byte: 12750 / 50 and 1020 / 4 are both 255.
    flat.DataHoldTimeMs = 12750;
    flat.LockOutTimeMs = 12750;
    flat.KeyPressTimeMs = 1020;
    flat.KeyReleaseTimeMs = 1020;
    Blocks const blocks = Vel::ToReaderConfigurationBlocks(flat);
    EXPECT_EQ(blocks.Block2._, 0);
    EXPECT_EQ(blocks.Block2.__, 0);
    // The one reserved member here whose fixed value is not zero. Clearing the whole block before
    // a write would therefore not be enough.
    EXPECT_EQ(blocks.Block2.___, 1);
    EXPECT_EQ(blocks.Block2.____, 0);
    EXPECT_EQ(blocks.Block3.UxLed, 0);
    EXPECT_EQ(blocks.Block3._, 0);
    EXPECT_EQ(blocks.Block4._, 0);
    EXPECT_EQ(blocks.Block4.__, 0);
    EXPECT_EQ(blocks.Block4.___, 0);
    EXPECT_EQ(blocks.Block4.____, 0);
    EXPECT_EQ(blocks.Block4._____, 0);
    EXPECT_EQ(blocks.Block5._, 0);
    EXPECT_EQ(blocks.Block5.__, 0);
    // The flat record has all bits set in these two fields, so a zero shows that they were not
    // copied from it. The call without metadata leaves them at 0.
    EXPECT_EQ(blocks.Block2.ReaderSupportsReverseAllBytes, 0);
    EXPECT_EQ(blocks.Block2.EnableTalvernMode, 0);
}

// The flat record and the metadata disagree on all four flags, 1, 1, 0, 0 against 0, 0, 1, 1.
// Taking any one of them from the wrong source, or combining the two sources, fails at least one
// check.
TEST(ConfigurationWriteTest, Block2CapabilityMembersComeFromTheMetadataNotTheFlatRecord)
{
    ReaderConfiguration flat{};
    flat.ReaderSupportsReverseAllBytes = 1;
    flat.ReaderSupportsAsciiExtended = 1;
    flat.ReaderSupportsExtendedMode = 0;
    flat.EnableTalvernMode = 0;
    ReaderMetadataStruct metadata{};
    metadata.ReaderSupportsReverseAllBytes = 0;
    metadata.ReaderSupportsAsciiExtended = 0;
    metadata.ReaderSupportsExtendedMode = 1;
    metadata.EnableTalvernMode = 1;
    Blocks const blocks = Vel::ToReaderConfigurationBlocks(flat, metadata);
    EXPECT_EQ(blocks.Block2.ReaderSupportsReverseAllBytes, 0);
    EXPECT_EQ(blocks.Block2.ReaderSupportsAsciiExtended, 0);
    EXPECT_EQ(blocks.Block2.ReaderSupportsExtendedMode, 1);
    EXPECT_EQ(blocks.Block2.EnableTalvernMode, 1);
}

// Holds the offset of a 16-bit time field so that one test body covers all four. The message is
// compared as a whole, which also shows that the right field was reported.
struct TimeLimitCase {
    char const* label;
    size_t offset;
    uint16_t value;
    char const* message;
};

void PrintTo(TimeLimitCase const& c, std::ostream* os)
{
    *os << c.label;
}

class ConfigurationTimeLimitTest : public ::testing::TestWithParam<TimeLimitCase> {};

// A time the flat setters would refuse does not fit its block byte: it is
// refused instead of being sent as a wrapped, shorter time.
TEST_P(ConfigurationTimeLimitTest, TimeBeyondTheBlockByteIsRefused)
{
    ReaderConfiguration flat{};
    auto* bytes = reinterpret_cast<uint8_t*>(&flat);
    // Writes the time directly into the record, because its setter would throw first and the
    // conversion's own check would not be reached.
    std::memcpy(bytes + GetParam().offset, &GetParam().value, sizeof(uint16_t));
    try {
        Vel::ToReaderConfigurationBlocks(flat);
        // Reached only if the conversion did not throw. FAIL records the failure and returns from
        // the test body, so the check in the handler is not run as well.
        FAIL() << "no exception";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), GetParam().message);
    }
}

// Each value is past what a byte can hold after division. 12800 / 50 and 1024 / 4 are both 256,
// which would be cut to 0; 65535 / 50 is 1310, cut to 30; 4000 / 4 is 1000, cut to 232.
INSTANTIATE_TEST_SUITE_P(
    Times, ConfigurationTimeLimitTest,
    ::testing::Values(
        TimeLimitCase{"DataHold12800", offsetof(ReaderConfiguration, DataHoldTimeMs), 12800,
                      "ReaderConfigurationStruct::DataHoldTimeMs setting must be between 0 and 12750 inclusive"},
        TimeLimitCase{"LockOut65535", offsetof(ReaderConfiguration, LockOutTimeMs), 65535,
                      "ReaderConfigurationStruct::LockOutTimeMs setting must be between 0 and 12750 inclusive"},
        TimeLimitCase{"KeyPress1024", offsetof(ReaderConfiguration, KeyPressTimeMs), 1024,
                      "ReaderConfigurationStruct::KeyPressTimeMs setting must be between 0 and 1020 inclusive"},
        TimeLimitCase{"KeyRelease4000", offsetof(ReaderConfiguration, KeyReleaseTimeMs), 4000,
                      "ReaderConfigurationStruct::KeyReleaseTimeMs setting must be between 0 and 1020 inclusive"}),
    [](::testing::TestParamInfo<TimeLimitCase> const& info) { return std::string(info.param.label); });

// A failed read is not rolled back: the caller's record keeps the fields set before the refusal. A
// caller that needs all or nothing should read into a temporary record and copy it on success.
TEST(ConfigurationReadTest, ValueTheFlatSetterRefusesStopsTheReadWithEarlierFieldsSet)
{
    Blocks blocks{};
    blocks.Block1.FacDigitCount = 7;
    // Together with the 128 below this makes a total of 143, one more than the setter accepts.
    blocks.Block1.StripLeadingParityCount = 15;
    blocks.Block4.LargeStripLeadingParityCount = 128;
    // Would read as 150 ms. The field is still 0 afterwards because the read handles the parity
    // total before the hold time and stops there.
    blocks.Block2.DataHoldTime = 3;
    ReaderConfiguration flat{};
    try {
        Vel::FillReaderConfigurationFromBlocks(blocks, flat);
        FAIL() << "no exception";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(),
                  "ReaderConfigurationStruct::TotalStripLeadingParityCount setting must be between 0 and 142 inclusive");
    }
    EXPECT_EQ(flat.FacDigitCount, 7);
    EXPECT_EQ(flat.TotalStripLeadingParityCount, 0);
    EXPECT_EQ(flat.DataHoldTimeMs, 0);
}

TEST(ConfigurationReadTest, ParityTotalIsSummedWithoutEightBitWrap)
{
    // 15 + 241 would wrap to 0 in a byte and pass the setter.
    Blocks blocks{};
    blocks.Block1.StripTrailingParityCount = 15;
    blocks.Block4.LargeStripTrailingParityCount = 241;
    ReaderConfiguration flat{};
    // The unwrapped total of 256 is above the limit of 142, so the setter must refuse it.
    EXPECT_THROW(Vel::FillReaderConfigurationFromBlocks(blocks, flat), OrvantaException);
}

// The blocks have no place for these two fields, so the read must not reset them. Both start
// nonzero because a reset to 0 would otherwise go unseen; a caller that reuses a record keeps its
// old values here.
TEST(ConfigurationReadTest, FieldsWithoutBlockMembersKeepTheCallersValues)
{
    ReaderConfiguration flat{};
    flat.LegacyBitStreamTimeOutMs = 400;
    flat.UsbBootDevice = 1;
    Vel::FillReaderConfigurationFromBlocks(Blocks{}, flat);
    EXPECT_EQ(flat.LegacyBitStreamTimeOutMs, 400);
    EXPECT_EQ(flat.UsbBootDevice, 1);
}

TEST(ConfigurationRoundTripTest, RecordWrittenThroughTheSettersReadsBackEqual)
{
    ReaderConfiguration flat{};
    // The values are ones that survive both conversions. The times are exact multiples of their
    // steps, 250 = 5 * 50 and 12 = 3 * 4, since a time like 70 would come back as 50. The fields
    // that are not transferred, and the capability flags that come from metadata, are left unset
    // because they would not come back. One leading and two trailing characters use up all three
    // slots.
    flat.SetFacDigitCount(5)
        .SetIdDigitCount(10)
        .SetTotalStripLeadingParityCount(20)
        .SetTotalStripTrailingParityCount(142)
        .SetIdBitCount(26)
        .SetDataHoldTimeMs(250)
        .SetLockOutTimeMs(12750)
        .SetKeyPressTimeMs(12)
        .SetKeyReleaseTimeMs(1020)
        .SetUseLowercaseHex(true)
        .SetEnableRedLed(true)
        .SetEnabledSoftwareControlledLed(true)
        .AddCardGoneCharacter('G')
        .AddLeadingCharacter('L')
        .AddTrailingCharacter('T')
        .AddTrailingCharacter('U')
        .SetCfgRb4(9)
        .SetCardType(0x0102)
        .SetCarrowindCharacterCount(3);
    // Must start empty: the read adds characters to those already held, so a filled record would
    // not compare equal or would go over the limit.
    ReaderConfiguration readBack{};
    Vel::FillReaderConfigurationFromBlocks(Vel::ToReaderConfigurationBlocks(flat), readBack);
    EXPECT_EQ(BytesOf(readBack), BytesOf(flat));
}

// ---------------------------------------------------------------------------
// Card-gone, leading and trailing characters as read from block 3.

struct CharacterCase {
    char const* label;
    uint8_t cardGone1;
    uint8_t cardGone2;
    // The two counts divide the three shared slots, leading characters first and trailing ones
    // after them. With counts 1 and 2, slot 0 is leading and slots 1 and 2 are trailing.
    uint8_t leadingCount;
    uint8_t trailingCount;
    uint8_t characters[3];
    // The flat record's card-gone characters, counts and slots afterwards.
    uint8_t flatCardGone[2];
    // What remains after zero characters are dropped and the counts are cut to the slots, so these
    // may be lower than the block's counts.
    uint8_t flatLeading;
    uint8_t flatTrailing;
    uint8_t flatCharacters[3];
};

void PrintTo(CharacterCase const& c, std::ostream* os)
{
    *os << c.label;
}

class ConfigurationCharacterTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(ConfigurationCharacterTest, CharactersAreAddedThroughTheRecord)
{
    CharacterCase const& c = GetParam();
    Blocks blocks{};
    blocks.Block3.CardGoneCharacter1 = c.cardGone1;
    blocks.Block3.CardGoneCharacter2 = c.cardGone2;
    blocks.Block3.LeadingCharacterCount = c.leadingCount;
    blocks.Block3.TrailingCharacterCount = c.trailingCount;
    blocks.Block3.LeadingTrailingCharacter0 = c.characters[0];
    blocks.Block3.LeadingTrailingCharacter1 = c.characters[1];
    blocks.Block3.LeadingTrailingCharacter2 = c.characters[2];
    // Starts empty, so the expected counts and slots come from the blocks alone.
    ReaderConfiguration flat{};
    Vel::FillReaderConfigurationFromBlocks(blocks, flat);
    EXPECT_EQ(flat.CardGoneCharacter1, c.flatCardGone[0]);
    EXPECT_EQ(flat.CardGoneCharacter2, c.flatCardGone[1]);
    EXPECT_EQ(flat.LeadingCharacterCount, c.flatLeading);
    EXPECT_EQ(flat.TrailingCharacterCount, c.flatTrailing);
    EXPECT_EQ(flat.LeadingTrailingCharacter0, c.flatCharacters[0]);
    EXPECT_EQ(flat.LeadingTrailingCharacter1, c.flatCharacters[1]);
    EXPECT_EQ(flat.LeadingTrailingCharacter2, c.flatCharacters[2]);
}

// In ZeroCharacterSkipped the leading count 2 covers 'A' and the zero, and the trailing count 1
// covers 'B'; the zero is dropped, leaving one of each with 'B' moved to slot 1. In CountSumFour
// the two leading characters take 'A' and 'B', so only 'C' is left for the trailing count of 2. A
// leading count of 15 takes all three slots and leaves no trailing characters.
INSTANTIATE_TEST_SUITE_P(
    Block3, ConfigurationCharacterTest,
    ::testing::Values(
        CharacterCase{"OneLeadingOneTrailing", 0, 0, 1, 1, {'A', 'B', 0}, {0, 0}, 1, 1, {'A', 'B', 0}},
        CharacterCase{"TwoTrailing", 0, 0, 0, 2, {'A', 'B', 0}, {0, 0}, 0, 2, {'A', 'B', 0}},
        CharacterCase{"ThreeLeading", 0, 0, 3, 0, {'A', 'B', 'C'}, {0, 0}, 3, 0, {'A', 'B', 'C'}},
        // A zero character is no character: the counts shrink, the rest close up.
        CharacterCase{"ZeroCharacterSkipped", 0, 0, 2, 1, {'A', 0, 'B'}, {0, 0}, 1, 1, {'A', 'B', 0}},
        CharacterCase{"CountsWithoutCharacters", 0, 0, 2, 1, {0, 0, 0}, {0, 0}, 0, 0, {0, 0, 0}},
        // Counts beyond the three stored characters stop at them.
        CharacterCase{"LeadingCountBeyondSlots", 0, 0, 15, 15, {'A', 'B', 'C'}, {0, 0}, 3, 0, {'A', 'B', 'C'}},
        CharacterCase{"TrailingCountBeyondSlots", 0, 0, 1, 15, {'A', 'B', 'C'}, {0, 0}, 1, 2, {'A', 'B', 'C'}},
        CharacterCase{"CountSumFour", 0, 0, 2, 2, {'A', 'B', 'C'}, {0, 0}, 2, 1, {'A', 'B', 'C'}},
        CharacterCase{"TwoCardGone", 'X', 'Y', 0, 0, {0, 0, 0}, {'X', 'Y'}, 0, 0, {0, 0, 0}},
        CharacterCase{"FirstCardGoneOnly", 'X', 0, 0, 0, {0, 0, 0}, {'X', 0}, 0, 0, {0, 0, 0}},
        // An empty first slot takes the second character, as the record's add does.
        CharacterCase{"SecondCardGoneOnly", 0, 'Y', 0, 0, {0, 0, 0}, {'Y', 0}, 0, 0, {0, 0, 0}}),
    [](::testing::TestParamInfo<CharacterCase> const& info) { return std::string(info.param.label); });

// The record already holds three characters, so the single one in the blocks is a fourth and is
// refused. Reading twice into the same record therefore adds characters up instead of replacing
// them.
TEST(ConfigurationCharacterLimitTest, CharactersAddToThoseTheRecordHolds)
{
    ReaderConfiguration flat{};
    flat.AddLeadingCharacter('P').AddTrailingCharacter('Q').AddTrailingCharacter('R');
    Blocks blocks{};
    blocks.Block3.LeadingCharacterCount = 1;
    blocks.Block3.LeadingTrailingCharacter0 = 'A';
    try {
        Vel::FillReaderConfigurationFromBlocks(blocks, flat);
        FAIL() << "no exception";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot add more than 3 Leading/Trailing Characters in total");
    }
}

// ---------------------------------------------------------------------------
// LED settings.

struct LedReadCase {
    char const* label;
    uint8_t softwareControl;
    uint8_t red;
    uint8_t green;
    // 0 while software control is off. Otherwise it is 1 with both LEDs off, 2 for red, 3 for
    // green and 4 for both, which equals 1 + red + 2 * green with each flag taken as 0 or 1.
    uint8_t mode;
    uint8_t enabled;
};

void PrintTo(LedReadCase const& c, std::ostream* os)
{
    *os << c.label;
}

class LedReadTest : public ::testing::TestWithParam<LedReadCase> {};

TEST_P(LedReadTest, ModeFollowsTheLedsWhileSoftwareControlIsOn)
{
    VelProtocol::ReaderConfigurationBlock3 block{};
    block.EnabledSoftwareControlledLed = GetParam().softwareControl;
    block.EnableRedLed = GetParam().red;
    block.EnableGreenLed = GetParam().green;
    Vel::LedConfiguration const led = Vel::ToLedConfiguration(block);
    EXPECT_EQ(led.Mode, GetParam().mode);
    EXPECT_EQ(led.Enabled, GetParam().enabled);
}

// With control off, lit LEDs make no difference and the mode stays 0. FlagBytesTwo shows that any
// nonzero byte need not be 1 to count as set: control 2 and red 2 give mode 2, and Enabled comes
// out as 1, not as the raw 2.
INSTANTIATE_TEST_SUITE_P(Block3, LedReadTest,
                         ::testing::Values(LedReadCase{"ControlOffLedsOn", 0, 1, 1, 0, 0},
                                           LedReadCase{"ControlOffLedsOff", 0, 0, 0, 0, 0},
                                           LedReadCase{"BothOff", 1, 0, 0, 1, 1},
                                           LedReadCase{"RedOnly", 1, 1, 0, 2, 1},
                                           LedReadCase{"GreenOnly", 1, 0, 1, 3, 1},
                                           LedReadCase{"BothOn", 1, 1, 1, 4, 1},
                                           LedReadCase{"FlagBytesTwo", 2, 2, 0, 2, 1}),
                         [](::testing::TestParamInfo<LedReadCase> const& info) { return std::string(info.param.label); });

struct LedWriteCase {
    char const* label;
    uint8_t mode;
    uint8_t enabled;
    // Block 3 as read: software control, red, green.
    uint8_t readControl;
    // The LED state before the write matters because some combinations of mode and enabled leave
    // the LEDs as they were.
    uint8_t readRed;
    uint8_t readGreen;
    // Block 3 as written.
    uint8_t control;
    uint8_t red;
    uint8_t green;
};

void PrintTo(LedWriteCase const& c, std::ostream* os)
{
    *os << c.label;
}

class LedWriteTest : public ::testing::TestWithParam<LedWriteCase> {};

TEST_P(LedWriteTest, ModeTimesEnabledSetsTheBlockLeavingTheRestAsRead)
{
    LedWriteCase const& c = GetParam();
    VelProtocol::ReaderConfigurationBlock3 block{};
    // Every other member holds a byte the write must leave alone.
    auto* bytes = reinterpret_cast<uint8_t*>(&block);
    // The fill has to come before the three assignments below, which would otherwise be
    // overwritten.
    std::fill(bytes, bytes + sizeof(block), uint8_t{0x5A});
    block.EnabledSoftwareControlledLed = c.readControl;
    block.EnableRedLed = c.readRed;
    block.EnableGreenLed = c.readGreen;
    // Copied once the block is fully prepared, so it differs from the input only in the three
    // members set next. Comparing all bytes then shows that the rest of the block was left alone.
    VelProtocol::ReaderConfigurationBlock3 expected = block;
    expected.EnabledSoftwareControlledLed = c.control;
    expected.EnableRedLed = c.red;
    expected.EnableGreenLed = c.green;

    // The braces fill the settings in declaration order, mode first and then enabled. Both are
    // small integers, so swapping them would still compile.
    Vel::ApplyLedConfiguration(Vel::LedConfiguration{c.mode, c.enabled}, block);
    EXPECT_EQ(BytesOf(block), BytesOf(expected));
}

// Modes 1 to 4 set both LEDs outright, whatever was read: mode 1 turns off two that were on. Modes
// 0 and 5 only switch control on, and with enabled at 0 the mode is ignored and only control
// changes. Enabled is a switch and not a factor: in the last row 2 times 2 would be mode 4, both
// on, yet the LEDs stay off. This is stricter than the read, where a control byte of 2 counts as
// on.
INSTANTIATE_TEST_SUITE_P(
    Block3, LedWriteTest,
    ::testing::Values(LedWriteCase{"EnabledBothOff", 1, 1, 0, 1, 1, 1, 0, 0},
                      LedWriteCase{"EnabledRedOnly", 2, 1, 0, 0, 1, 1, 1, 0},
                      LedWriteCase{"EnabledGreenOnly", 3, 1, 0, 1, 0, 1, 0, 1},
                      LedWriteCase{"EnabledBothOn", 4, 1, 0, 0, 0, 1, 1, 1},
                      LedWriteCase{"EnabledModeZeroKeepsLeds", 0, 1, 0, 1, 0, 1, 1, 0},
                      LedWriteCase{"EnabledUnknownModeKeepsLeds", 5, 1, 0, 0, 1, 1, 0, 1},
                      LedWriteCase{"DisabledKeepsLeds", 4, 0, 1, 1, 0, 0, 1, 0},
                      LedWriteCase{"DisabledModeZero", 0, 0, 1, 0, 1, 0, 0, 1},
                      // Only 1 enables; the value 2 switches control off.
                      LedWriteCase{"EnabledTwoCountsAsOff", 2, 2, 1, 0, 0, 0, 0, 0}),
    [](::testing::TestParamInfo<LedWriteCase> const& info) { return std::string(info.param.label); });

} // namespace
