/*
 * Fixes the byte layout and the storing rules of ReaderConfiguration, a record of 71 bytes. Two
 * table-driven suites call a setter on a record filled with a known pattern and compare all of its
 * bytes, so a wrong offset, a wrong width and a stray write all fail. Refused values must also
 * leave the record as it was and report an exact message and location. The remaining tests cover
 * the three slots that leading and trailing characters share, the two card-gone slots, and an
 * equality that skips four bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "ReaderConfigurationStruct.h"

namespace {

using VelCommon::ReaderConfiguration;

// Copies the object representation, which makes the comparisons independent of the field names and
// lets a mismatch be located by offset.
std::vector<uint8_t> BytesOf(ReaderConfiguration const& config)
{
    auto const* p = reinterpret_cast<uint8_t const*>(&config);
    return std::vector<uint8_t>(p, p + sizeof(config));
}

// A record whose every byte differs from what the setters under test store, so
// a write to the wrong offset shows.
ReaderConfiguration Patterned()
{
    ReaderConfiguration config{};
    auto* p = reinterpret_cast<uint8_t*>(&config);
    for (size_t i = 0; i < sizeof(config); ++i) {
        // Runs from 0x80 at offset 0 to 0xC6 at offset 70, so nothing wraps and no two bytes are
        // alike.
        p[i] = static_cast<uint8_t>(0x80 + i);
    }
    return config;
}

TEST(ReaderConfigurationTest, ValueInitialisedRecordIsAllZero)
{
    ReaderConfiguration const config{};
    // Vector equality compares lengths too, so this also fixes the size of the record at 71 bytes.
    EXPECT_EQ(BytesOf(config), std::vector<uint8_t>(71, 0));
}

// ---------------------------------------------------------------------------
// Checked setters: step before range, range at full width before narrowing.

using CheckedSetter = ReaderConfiguration& (ReaderConfiguration::*)(uint32_t);

// One row of the checked table, in one of two forms. A row that stores uses offset and width and
// leaves the message empty; a row that is refused uses the message and the location instead. The
// builders Stores, RangeFails and StepFails fill in the unused half.
struct CheckedCase {
    char const* label;
    // The parameter is 32 bits wide for narrower fields too, so an oversized value reaches the
    // setter uncut.
    CheckedSetter setter;
    size_t offset;
    size_t width;
    uint32_t value;
    // Empty when the value is stored; otherwise the expected failure.
    std::string message;
    // Null in rows that store; the test returns before it reads the location.
    char const* file;
    int line;
    char const* function;
};

// Builds the text of the shared range helper for a lower bound of 0. Range("IdDigitCount", 26)
// ends in "IdDigitCount setting must be between 0 and 26 inclusive".
std::string Range(char const* field, uint32_t max)
{
    return std::string("ReaderConfigurationStruct::") + field + " setting must be between 0 and " +
           std::to_string(max) + " inclusive";
}

CheckedCase Stores(char const* label, CheckedSetter setter, size_t offset, size_t width, uint32_t value)
{
    return {label, setter, offset, width, value, "", nullptr, 0, nullptr};
}

// Range errors are thrown by the shared helper, so they carry its file, line and function
// whichever setter was called.
CheckedCase RangeFails(char const* label, CheckedSetter setter, char const* field, uint32_t max, uint32_t value)
{
    return {label, setter, 0, 0, value, Range(field, max), "OrvantaException", 47,
            "ThrowExceptionForPropertyOutOfRange"};
}

// Step errors carry the location of the setter itself, so line and function differ from row to
// row.
CheckedCase StepFails(char const* label, CheckedSetter setter, uint32_t value, char const* message, int line,
                      char const* function)
{
    return {label, setter, 0, 0, value, message, "ReaderConfigurationStruct", line, function};
}

void PrintTo(CheckedCase const& c, std::ostream* os)
{
    *os << c.label;
}

class CheckedSetters : public ::testing::TestWithParam<CheckedCase> {};

// Builds the expected bytes from the pattern. A stored value changes just its own bytes there; a
// refused one changes none, which is checked after the exception has been examined.
TEST_P(CheckedSetters, StoreOrRefuseWithoutChange)
{
    CheckedCase const& c = GetParam();
    ReaderConfiguration config = Patterned();
    std::vector<uint8_t> expected = BytesOf(config);

    if (c.message.empty()) {
        ReaderConfiguration& returned = (config.*c.setter)(c.value);
        // Compares addresses: a setter that returned a copy would break chaining without any other
        // sign.
        EXPECT_EQ(&returned, &config);
        for (size_t i = 0; i < c.width; ++i) {
            // For 12750, which is 0x31CE, offset 18 expects 0xCE and offset 19 expects 0x31. Time
            // fields hold the milliseconds themselves, not a number of steps.
            expected[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i)); // little-endian
        }
        EXPECT_EQ(BytesOf(config), expected);
        return;
    }
    try {
        (config.*c.setter)(c.value);
        // Returns from the test at once, so the comparison after the handler is reached just when
        // an exception was caught.
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_EQ(e.GetFile(), c.file);
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetFunction(), c.function);
    }
    EXPECT_EQ(BytesOf(config), expected) << "a refused value must leave the record unchanged";
}

// Rows come in kinds: the largest allowed value, the next step above it, a value off the step, and
// a value that narrows into the allowed range. For example 256 + 142 is 398, which becomes 142 in
// eight bits, so it has to be refused before the conversion. The 1022 rows are off the step and
// also above 1020, and the step error is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckedSetters,
    ::testing::Values(
        Stores("FacDigitCountMin", &ReaderConfiguration::SetFacDigitCount, 0, 1, 0),
        Stores("FacDigitCountMax", &ReaderConfiguration::SetFacDigitCount, 0, 1, 26),
        RangeFails("FacDigitCountAbove", &ReaderConfiguration::SetFacDigitCount, "FacDigitCount", 26, 27),
        // 261 narrows to 5, which would pass if checked after narrowing.
        RangeFails("FacDigitCountWide", &ReaderConfiguration::SetFacDigitCount, "FacDigitCount", 26, 261),
        Stores("IdDigitCountMax", &ReaderConfiguration::SetIdDigitCount, 1, 1, 26),
        RangeFails("IdDigitCountAbove", &ReaderConfiguration::SetIdDigitCount, "IdDigitCount", 26, 27),
        Stores("LeadingParityMax", &ReaderConfiguration::SetTotalStripLeadingParityCount, 2, 1, 142),
        RangeFails("LeadingParityAbove", &ReaderConfiguration::SetTotalStripLeadingParityCount,
                   "TotalStripLeadingParityCount", 142, 143),
        RangeFails("LeadingParityWide", &ReaderConfiguration::SetTotalStripLeadingParityCount,
                   "TotalStripLeadingParityCount", 142, 256 + 142),
        Stores("TrailingParityMax", &ReaderConfiguration::SetTotalStripTrailingParityCount, 3, 1, 142),
        RangeFails("TrailingParityAbove", &ReaderConfiguration::SetTotalStripTrailingParityCount,
                   "TotalStripTrailingParityCount", 142, 143),
        Stores("BitStreamMax", &ReaderConfiguration::SetLegacyBitStreamTimeOutMs, 16, 2, 1020),
        StepFails("BitStreamStep", &ReaderConfiguration::SetLegacyBitStreamTimeOutMs, 1022,
                  "LegacyBitStreamTimeOutMs must be a multiple of 4 milliseconds", 81, "SetLegacyBitStreamTimeOutMs"),
        RangeFails("BitStreamAbove", &ReaderConfiguration::SetLegacyBitStreamTimeOutMs, "LegacyBitStreamTimeOutMs",
                   1020, 1024),
        Stores("DataHoldMax", &ReaderConfiguration::SetDataHoldTimeMs, 18, 2, 12750),
        Stores("DataHoldStep", &ReaderConfiguration::SetDataHoldTimeMs, 18, 2, 50),
        // 125 is inside the range: only the step check refuses it.
        StepFails("DataHoldNotMultiple", &ReaderConfiguration::SetDataHoldTimeMs, 125,
                  "DataHoldTimeMs must be a multiple of 50 milliseconds", 89, "SetDataHoldTimeMs"),
        RangeFails("DataHoldAbove", &ReaderConfiguration::SetDataHoldTimeMs, "DataHoldTimeMs", 12750, 12800),
        // 65536 * 50 narrows to 0.
        RangeFails("DataHoldWide", &ReaderConfiguration::SetDataHoldTimeMs, "DataHoldTimeMs", 12750, 3276800),
        // Not a multiple and out of range: the step is checked first.
        StepFails("DataHoldStepFirst", &ReaderConfiguration::SetDataHoldTimeMs, 12801,
                  "DataHoldTimeMs must be a multiple of 50 milliseconds", 89, "SetDataHoldTimeMs"),
        Stores("LockOutMax", &ReaderConfiguration::SetLockOutTimeMs, 20, 2, 12750),
        StepFails("LockOutNotMultiple", &ReaderConfiguration::SetLockOutTimeMs, 25,
                  "LockOutTimeMs must be a multiple of 50 milliseconds", 97, "SetLockOutTimeMs"),
        RangeFails("LockOutAbove", &ReaderConfiguration::SetLockOutTimeMs, "LockOutTimeMs", 12750, 12800),
        Stores("KeyPressMax", &ReaderConfiguration::SetKeyPressTimeMs, 22, 2, 1020),
        StepFails("KeyPressNotMultiple", &ReaderConfiguration::SetKeyPressTimeMs, 1022,
                  "KeyPressTimeMs must be a multiple of 4 milliseconds", 105, "SetKeyPressTimeMs"),
        RangeFails("KeyPressAbove", &ReaderConfiguration::SetKeyPressTimeMs, "KeyPressTimeMs", 1020, 1024),
        Stores("KeyReleaseMin", &ReaderConfiguration::SetKeyReleaseTimeMs, 24, 2, 0),
        Stores("KeyReleaseMax", &ReaderConfiguration::SetKeyReleaseTimeMs, 24, 2, 1020),
        StepFails("KeyReleaseNotMultiple", &ReaderConfiguration::SetKeyReleaseTimeMs, 2,
                  "KeyReleaseTimeMs must be a multiple of 4 milliseconds", 113, "SetKeyReleaseTimeMs"),
        RangeFails("KeyReleaseAbove", &ReaderConfiguration::SetKeyReleaseTimeMs, "KeyReleaseTimeMs", 1020, 1024),
        // 65536 * 4 narrows to 0.
        RangeFails("KeyReleaseWide", &ReaderConfiguration::SetKeyReleaseTimeMs, "KeyReleaseTimeMs", 1020, 262144)),
    [](auto const& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Unchecked setters: each writes exactly its own field, at the layout's offset.

struct PlainCase {
    // Also the test name. The macros derive it from the field, so a second row for the same field
    // needs a name of its own, as FlagFalse has.
    char const* label;
    // The argument is already inside the callable, which lets flag, byte and card-type setters
    // share one table.
    std::function<ReaderConfiguration&(ReaderConfiguration&)> set;
    size_t offset;
    // The bytes expected from offset on; their number is the width of the field.
    std::vector<uint8_t> stored;
};

// Turns the field name into both the label and the setter call. VEL_FLAG_CASE(EnableRedLed, 37)
// calls SetEnableRedLed(true) and expects the value 1 at offset 37.
#define VEL_FLAG_CASE(field, offset)                                                                                  \
    PlainCase { #field, [](ReaderConfiguration& c) -> ReaderConfiguration& { return c.Set##field(true); }, offset,   \
                {1} }
// 0x5A lies below 0x80, so it differs from whatever the pattern holds at the offset under test.
#define VEL_BYTE_CASE(field, offset)                                                                                  \
    PlainCase { #field, [](ReaderConfiguration& c) -> ReaderConfiguration& { return c.Set##field(0x5A); }, offset,   \
                {0x5A} }

void PrintTo(PlainCase const& c, std::ostream* os)
{
    *os << c.label;
}

class PlainSetters : public ::testing::TestWithParam<PlainCase> {};

// Lays the expected bytes over the pattern and compares the whole record, so a setter that also
// touches a neighbouring field fails even if its own field is right.
TEST_P(PlainSetters, WriteOnlyTheirField)
{
    PlainCase const& c = GetParam();
    ReaderConfiguration config = Patterned();
    std::vector<uint8_t> expected = BytesOf(config);
    std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));

    ReaderConfiguration& returned = c.set(config);
    EXPECT_EQ(&returned, &config);
    EXPECT_EQ(BytesOf(config), expected);
}

// Together with the checked table this covers the offsets of the record except 50 to 56. CardType
// takes two bytes, low byte first, so 0xF702 is expected as 02 F7. FlagFalse shows that false is
// really written: offset 37 holds 0xA5 beforehand and must become 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainSetters,
    ::testing::Values(
        VEL_BYTE_CASE(IdBitCount, 4), VEL_BYTE_CASE(ExpectedBitCount, 5), VEL_BYTE_CASE(IdAndFacDelimiter, 6),
        VEL_BYTE_CASE(TerminationCharacter, 7), VEL_FLAG_CASE(UseFixedLengthForFacAndId, 8),
        VEL_FLAG_CASE(EnforceExpectedBitCount, 9), VEL_FLAG_CASE(StripFacFromId, 10),
        VEL_FLAG_CASE(SendFacAfterStripping, 11), VEL_FLAG_CASE(UseIdAndFacDelimiter, 12),
        VEL_FLAG_CASE(DisableKeystrokeTerminationCharacter, 13), VEL_FLAG_CASE(EnableContinuousRead, 14),
        VEL_FLAG_CASE(DisableKeystroking, 15), VEL_FLAG_CASE(EnableIdExtendedPrecision, 26),
        VEL_FLAG_CASE(UseLowercaseHex, 27), VEL_FLAG_CASE(EnableProxProEmulation, 28),
        VEL_FLAG_CASE(EnableHexadecimalId, 29), VEL_FLAG_CASE(EnableHexadecimalFac, 30),
        VEL_FLAG_CASE(UseIndividualIdAndFacNumberFormats, 31), VEL_FLAG_CASE(UseNumericKeypad, 32),
        VEL_FLAG_CASE(ReaderSupportsReverseAllBytes, 33), VEL_FLAG_CASE(ReaderSupportsAsciiExtended, 34),
        VEL_FLAG_CASE(ReaderSupportsExtendedMode, 35), VEL_FLAG_CASE(EnableTalvernMode, 36),
        VEL_FLAG_CASE(EnableRedLed, 37), VEL_FLAG_CASE(EnableGreenLed, 38), VEL_FLAG_CASE(EnableOemRelay, 39),
        VEL_FLAG_CASE(EnableOemBeeper, 40), VEL_FLAG_CASE(UsbBootDevice, 41), VEL_FLAG_CASE(UseLeadingCharacters, 42),
        VEL_FLAG_CASE(EnabledSoftwareControlledLed, 43), VEL_FLAG_CASE(UseHexadecimalForBothFacAndId, 44),
        VEL_FLAG_CASE(InvertWiegandBits, 45), VEL_FLAG_CASE(EnableBeepOnCardRead, 46),
        VEL_FLAG_CASE(ReverseWiegandBits, 47), VEL_FLAG_CASE(ReverseWiegandBytes, 48),
        VEL_FLAG_CASE(UseDataInvert, 49), VEL_FLAG_CASE(UseIndividualIdAndFacFixedLengths, 57),
        VEL_FLAG_CASE(UseFixedLengthFac, 58), VEL_FLAG_CASE(UseFixedLengthId, 59), VEL_BYTE_CASE(CfgRb3, 60),
        VEL_BYTE_CASE(CfgRb4, 61), VEL_FLAG_CASE(EnableFacExtendedPrecision, 62),
        VEL_FLAG_CASE(AzertyKeyboardShift, 63), VEL_FLAG_CASE(EnableExtendedMode, 64),
        VEL_FLAG_CASE(DisableCardConfiguration, 65),
        PlainCase{"CardType", [](ReaderConfiguration& c) -> ReaderConfiguration& { return c.SetCardType(0xF702); },
                  66, {0x02, 0xF7}},
        VEL_FLAG_CASE(HighPriorityCardType, 68), VEL_BYTE_CASE(CarrowindCompatibilityCharacter, 69),
        VEL_BYTE_CASE(CarrowindCharacterCount, 70),
        PlainCase{"FlagFalse",
                  [](ReaderConfiguration& c) -> ReaderConfiguration& { return c.SetEnableRedLed(false); }, 37, {0}}),
    [](auto const& info) { return std::string(info.param.label); });

#undef VEL_FLAG_CASE
#undef VEL_BYTE_CASE

TEST(ReaderConfigurationTest, SettersChain)
{
    ReaderConfiguration config{};
    // Mixes checked and unchecked setters, so both kinds have to return the record itself for the
    // later calls to reach it.
    config.SetFacDigitCount(3).SetIdDigitCount(5).SetDataHoldTimeMs(100).SetEnableRedLed(true).SetCardType(0x7F01);
    EXPECT_EQ(config.FacDigitCount, 3);
    EXPECT_EQ(config.IdDigitCount, 5);
    // EXPECT_EQ takes its arguments by reference; the cast hands it an int copy instead of the
    // two-byte member.
    EXPECT_EQ(static_cast<int>(config.DataHoldTimeMs), 100);
    EXPECT_EQ(config.EnableRedLed, 1);
    EXPECT_EQ(static_cast<int>(config.CardType), 0x7F01);
}

// ---------------------------------------------------------------------------
// Leading, trailing and card-gone characters.

void ExpectThrow(std::function<void()> const& action, char const* message, int line, char const* function)
{
    try {
        action();
        // Records the failure without ending the calling test, so the byte comparison that follows
        // the helper still runs.
        ADD_FAILURE() << "expected a throw from " << function;
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), message);
        // Fixed because this helper is for errors thrown by the record's own methods; range errors
        // name the file of the shared helper.
        EXPECT_EQ(e.GetFile(), "ReaderConfigurationStruct");
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_EQ(e.GetFunction(), function);
    }
}

// The limit applies to the sum of both kinds, so the two add methods share one text.
constexpr char const* kTooManyCharacters = "Cannot add more than 3 Leading/Trailing Characters in total";

TEST(ReaderConfigurationCharactersTest, LeadingCharactersGoBeforeTrailingOnes)
{
    ReaderConfiguration config{};
    // The slots go from A to A Z and then to A B Z: the second leading character is inserted after
    // the first and pushes Z to the last slot.
    config.AddLeadingCharacter('A').AddTrailingCharacter('Z').AddLeadingCharacter('B');
    EXPECT_EQ(config.LeadingCharacterCount, 2);
    EXPECT_EQ(config.TrailingCharacterCount, 1);
    EXPECT_EQ(config.LeadingTrailingCharacter0, 'A');
    EXPECT_EQ(config.LeadingTrailingCharacter1, 'B');
    EXPECT_EQ(config.LeadingTrailingCharacter2, 'Z');
    EXPECT_EQ(config.GetLeadingCharacter(0), 'A');
    EXPECT_EQ(config.GetLeadingCharacter(1), 'B');
    // Slot 2 holds Z at this point. The getter has to stop at the leading count and not return a
    // trailing character.
    EXPECT_EQ(config.GetLeadingCharacter(2), 0);
    // Trailing indexes start after the leading characters, so with two of those index 0 means slot
    // 2.
    EXPECT_EQ(config.GetTrailingCharacter(0), 'Z');
    EXPECT_EQ(config.GetTrailingCharacter(1), 0);

    // Taken with the three slots full, to show that a refused add changes neither a slot nor a
    // count.
    std::vector<uint8_t> const full = BytesOf(config);
    ExpectThrow([&] { config.AddLeadingCharacter('C'); }, kTooManyCharacters, 230, "AddLeadingCharacter");
    ExpectThrow([&] { config.AddTrailingCharacter('Y'); }, kTooManyCharacters, 243, "AddTrailingCharacter");
    EXPECT_EQ(BytesOf(config), full);
}

TEST(ReaderConfigurationCharactersTest, LeadingCharacterMovesTrailingOnesUp)
{
    ReaderConfiguration config{};
    // X and Y first take slots 0 and 1. Adding A must move both up by one and keep their order, so
    // neither may be overwritten on the way.
    config.AddTrailingCharacter('X').AddTrailingCharacter('Y').AddLeadingCharacter('A');
    EXPECT_EQ(config.LeadingTrailingCharacter0, 'A');
    EXPECT_EQ(config.LeadingTrailingCharacter1, 'X');
    EXPECT_EQ(config.LeadingTrailingCharacter2, 'Y');
    EXPECT_EQ(config.GetTrailingCharacter(0), 'X');
    EXPECT_EQ(config.GetTrailingCharacter(1), 'Y');
}

TEST(ReaderConfigurationCharactersTest, ZeroIsIgnoredEvenWhenFull)
{
    ReaderConfiguration config{};
    config.AddLeadingCharacter(0).AddTrailingCharacter(0);
    // Equal to a fresh record in every byte, so a 0 must not raise the counts either.
    EXPECT_EQ(BytesOf(config), BytesOf(ReaderConfiguration{}));

    config.AddLeadingCharacter('A').AddLeadingCharacter('B').AddTrailingCharacter('C');
    std::vector<uint8_t> const full = BytesOf(config);
    // The test for 0 has to come before the test for free slots; in the other order this call
    // would throw.
    EXPECT_NO_THROW(config.AddLeadingCharacter(0));
    EXPECT_NO_THROW(config.AddTrailingCharacter(0));
    EXPECT_EQ(BytesOf(config), full);
}

TEST(ReaderConfigurationCharactersTest, CardGoneCharactersFillTwoSlots)
{
    ReaderConfiguration config{};
    // A 0 is stored like any other value, which leaves the first slot empty.
    config.AddCardGoneCharacter(0).AddCardGoneCharacter('Q');
    // A card-gone slot counts as free while it holds 0, so Q goes into the first slot and not
    // behind the stored 0.
    EXPECT_EQ(config.CardGoneCharacter1, 'Q');
    EXPECT_EQ(config.CardGoneCharacter2, 0);
    config.AddCardGoneCharacter('R');
    EXPECT_EQ(config.CardGoneCharacter2, 'R');

    std::vector<uint8_t> const full = BytesOf(config);
    ExpectThrow([&] { config.AddCardGoneCharacter('S'); }, "Cannot add more than 2 Card Gone Characters", 222,
                "AddCardGoneCharacter");
    EXPECT_EQ(BytesOf(config), full);
}

TEST(ReaderConfigurationCharactersTest, GettersStayInsideTheSlotsWhateverTheCounts)
{
    // Counts as a host may hand them in: far beyond the three slots.
    ReaderConfiguration config = Patterned();
    // Written straight to the fields, because the add methods would refuse to go past three. The
    // pattern keeps the slots non-zero, so a 0 from a getter below can't be slot content.
    config.LeadingCharacterCount = 200;
    config.TrailingCharacterCount = 200;
    EXPECT_EQ(config.GetLeadingCharacter(2), config.LeadingTrailingCharacter2);
    // Index 3 is below the count of 200 but past the last slot, so the count alone is not a
    // sufficient bound.
    EXPECT_EQ(config.GetLeadingCharacter(3), 0);
    EXPECT_EQ(config.GetLeadingCharacter(199), 0);
    // The first trailing character would be at slot 200, so even index 0 has to give 0.
    EXPECT_EQ(config.GetTrailingCharacter(0), 0);
    EXPECT_EQ(config.GetTrailingCharacter(199), 0);
    ExpectThrow([&] { config.AddLeadingCharacter('A'); }, kTooManyCharacters, 230, "AddLeadingCharacter");
    ExpectThrow([&] { config.AddTrailingCharacter('A'); }, kTooManyCharacters, 243, "AddTrailingCharacter");

    config.LeadingCharacterCount = 1;
    config.TrailingCharacterCount = 5;
    // With one leading character, trailing index 1 is slot 1 + 1 = 2, the last one. Index 2 would
    // be slot 3 and gives 0, although the count of 5 allows it.
    EXPECT_EQ(config.GetTrailingCharacter(1), config.LeadingTrailingCharacter2);
    EXPECT_EQ(config.GetTrailingCharacter(2), 0);
    EXPECT_EQ(config.GetTrailingCharacter(4), 0);
}

// ---------------------------------------------------------------------------
// Equality ignores the reader-reported bytes and UsbBootDevice only.

TEST(ReaderConfigurationEqualityTest, EveryByteCountsButTheIgnoredOnes)
{
    ReaderConfiguration const base = Patterned();
    for (size_t offset = 0; offset < sizeof(ReaderConfiguration); ++offset) {
        ReaderConfiguration changed = base;
        // Flipping one bit guarantees a different value whatever the byte held before.
        reinterpret_cast<uint8_t*>(&changed)[offset] ^= 0x01;
        // The offsets of the three ReaderSupports flags and UsbBootDevice, as in the plain setter
        // table; a change of layout has to be made in both places.
        bool const ignored = offset == 33 || offset == 34 || offset == 35 || offset == 41;
        EXPECT_EQ(changed == base, ignored) << "byte " << offset;
        // Checked separately so that the two operators cannot drift apart.
        EXPECT_EQ(changed != base, !ignored) << "byte " << offset;
    }

    // Changes the four ignored bytes together; the pattern held 0xA1, 0xA2, 0xA3 and 0xA9 there,
    // so storing 1 really alters them.
    ReaderConfiguration allIgnored = base;
    allIgnored.SetReaderSupportsReverseAllBytes(true)
        .SetReaderSupportsAsciiExtended(true)
        .SetReaderSupportsExtendedMode(true)
        .SetUsbBootDevice(true);
    EXPECT_TRUE(allIgnored == base);
}

} // namespace
