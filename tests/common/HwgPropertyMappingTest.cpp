/*
 * Checks a static table that ties configuration file keys to fields of a binary reader record
 * through a setter and a getter that both work on text. Small helpers find a property by key and
 * call its accessors, so the tests go through the same table entries as a caller would. The first
 * test fixes the order and names of the table. The parameterised and field tests then start from a
 * zero-filled record, write one property, and look at the text read back, the refusal message or
 * the raw bytes. The last tests cover flags and the characters, where the result of one setter
 * depends on what earlier ones stored.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "ReaderConfigurationStruct.h"
#include "common/HwgPropertyMapping.h"

namespace {

using VelCommon::HwgPropertyMapping;
using VelCommon::PropertyMapping;
using VelCommon::PropertyMappingGroup;
using VelCommon::ReaderConfiguration;

// Searches the groups in table order and returns the first property with this key, so a second
// entry under the same key would never be reached. The result refers into the table itself. An
// unknown key throws, which makes a misspelt key in a test fail instead of passing unnoticed.
PropertyMapping const& Property(std::string const& key)
{
    for (PropertyMappingGroup const& group : HwgPropertyMapping::propertyMappings) {
        for (PropertyMapping const& property : group.properties) {
            if (property.key == key) {
                return property;
            }
        }
    }
    throw std::out_of_range("no property " + key);
}

std::string Get(ReaderConfiguration const& configuration, std::string const& key)
{
    return Property(key).getter(configuration);
}

void Set(ReaderConfiguration& configuration, std::string const& key, std::string const& value)
{
    Property(key).setter(configuration, value);
}

TEST(HwgPropertyMappingTable, GroupsAndKeysInFileOrder)
{
    // Group names and keys are compared by position, so moving an entry fails the test just as
    // renaming one does. The last group has an empty name.
    std::vector<std::pair<std::string, std::vector<std::string>>> const expected = {
        {"AZERTYShiftLock", {"AZERTYShiftlock"}},
        {"ExtendedPrecisionMath", {"ExtendedPrecisionMath"}},
        {"tsIDBitCnts", {"iLeadParityBitCnt", "iTrailParityBitCnt", "iIDBitCnt", "iTotalBitCnt"}},
        {"tsCfgFlags",
         {"bFixLenDsp", "bFrcBitCntEx", "bStripFac", "bSndFac", "bUseDelFac2Id", "bNoUseELChar", "bSndOnRx",
          "bHaltKBSnd"}},
        {"tsIDDispParms", {"iFACIDDelim", "iELDelim", "iIDDispLen", "iFACDispLen", "iExOutputFormat"}},
        {"tsTimeParms", {"iBitStrmTO", "iIDHoldTO", "iIDLockOutTm", "iUSBKeyPrsTm", "iUSBKeyRlsTm"}},
        {"tsCfgFlags2",
         {"bUseLeadChrs", "bDspHex", "bWiegInvData", "bUseInvDataF", "bRevWiegBits", "bBeepID", "bRevBytes"}},
        {"tsCfgFlags3",
         {"bUseNumKP", "bSndSFON", "bSndSFFC", "bSndSFID", "bPrxProEm", "bUse64Bit", "bNotBootDev",
          "bLowerCaseHex"}},
        {"tsIDDispParms2", {"iLeadChrCnt", "iLeadChr0", "iLeadChr1", "iLeadChr2", "iCrdGnChr0", "iCrdGnChr1"}},
        {"tsIDDispParms3", {"iTrailChrCnt", "iTrailChr0", "iTrailChr1", "iTrailChr2"}},
        {"tsLEDCtrl", {"bAppCtrlsLED", "iRedLEDState", "iGrnLEDState"}},
        {"tsBprRlyCtrl", {"iBeeperState", "iRelayState"}},
        {"", {"CardType", "CardPriority"}},
    };
    auto const& table = HwgPropertyMapping::propertyMappings;
    // Stops the test on a different group count, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(table.size(), expected.size());
    size_t total = 0;
    for (size_t g = 0; g < table.size(); ++g) {
        EXPECT_EQ(table[g].name, expected[g].first);
        std::vector<std::string> keys;
        for (PropertyMapping const& property : table[g].properties) {
            keys.push_back(property.key);
            // An entry without one of its two functions would otherwise only show up when a caller
            // tries to use it.
            EXPECT_TRUE(property.setter && property.getter) << property.key;
        }
        EXPECT_EQ(keys, expected[g].second) << "group " << expected[g].first;
        total += keys.size();
    }
    // The group sizes add up as 1+1+4+8+5+5+7+8+6+4+3+2+2 = 56.
    EXPECT_EQ(total, 56U);
    EXPECT_EQ(Property("iLeadChr1").comment, "");
    EXPECT_EQ(Property("iLeadChr2").comment, "");
    EXPECT_EQ(Property("iTrailChr1").comment, "NOTE: LeadChrCnt + TrailCheCnt <= 3");
    EXPECT_EQ(Property("bLowerCaseHex").comment, "0= Upper case , 1= Lower case");
}

// One value given to one property of a zero-filled record: either the text the
// property then reads back, or the message of the refusal.
struct ConversionCase {
    char const* key;
    char const* value;
    // Decides which half of the test runs: a value means the setter must accept the text, nullopt
    // means it must throw. It can differ from the input, as with "300" read back as "44".
    std::optional<std::string> readBack;
    // Compared only when readBack is nullopt; accepted cases leave it empty.
    std::string error;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter in failure output, in place of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, ConversionCase const& c)
{
    return out << c.key << "=\"" << c.value << "\"";
}

class HwgPropertyConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HwgPropertyConversion, StoresOrRefuses)
{
    ConversionCase const& c = GetParam();
    ReaderConfiguration configuration{};
    if (c.readBack) {
        Set(configuration, c.key, c.value);
        EXPECT_EQ(Get(configuration, c.key), *c.readBack);
        return;
    }
    // Taken before the setter runs, so that the comparison at the end covers the whole record and
    // not just the field behind this key.
    ReaderConfiguration const before = configuration;
    try {
        Set(configuration, c.key, c.value);
        // FAIL returns from the test, so a value accepted by mistake is reported once and the
        // record comparison is not reached. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "expected a refusal";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), c.error);
    }
    EXPECT_EQ(std::memcmp(&before, &configuration, sizeof configuration), 0) << "a refused value changed the record";
}

// The refused text is quoted exactly as given, blanks included, so " 1" must appear with its
// leading blank.
std::string BoolError(char const* text)
{
    return std::string("Invalid boolean string: \"") + text + "\"";
}

std::string IntError(char const* text)
{
    return std::string("Invalid integer string: \"") + text + "\"";
}

// Each entry becomes a test of its own with a new record, so no case sees what another stored.
// Worked numbers: 300 = 256 + 44 reads back as 44, -1 wraps to 255, the card type 65537 = 65536 +
// 1 becomes 1, and the character 321 = 256 + 65 becomes 65. The ranged numbers do not wrap: 27
// digits are refused, while 26 is the last value accepted. The hold time 12750 is 255 steps of 50,
// whereas 75 falls between two steps.
INSTANTIATE_TEST_SUITE_P(
    Table, HwgPropertyConversion,
    ::testing::Values(
        // flags accept exactly 0 and 1
        ConversionCase{"bFixLenDsp", "1", "1", ""}, ConversionCase{"CardPriority", "1", "1", ""},
        ConversionCase{"bFixLenDsp", "true", std::nullopt, BoolError("true")},
        ConversionCase{"bFixLenDsp", "yes", std::nullopt, BoolError("yes")},
        ConversionCase{"bFixLenDsp", "01", std::nullopt, BoolError("01")},
        ConversionCase{"iRedLEDState", " 1", std::nullopt, BoolError(" 1")},
        ConversionCase{"bNotBootDev", "2", std::nullopt, BoolError("2")},
        // the inverted flag
        ConversionCase{"bNotBootDev", "1", "1", ""}, ConversionCase{"bNotBootDev", "0", "0", ""},
        // bytes keep their low 8 bits without any test
        ConversionCase{"iIDBitCnt", "300", "44", ""}, ConversionCase{"iFACIDDelim", "-1", "255", ""},
        ConversionCase{"iTotalBitCnt", "+5", std::nullopt, IntError("+5")},
        ConversionCase{"iELDelim", "0x10", std::nullopt, IntError("0x10")},
        ConversionCase{"iIDBitCnt", "5 ", std::nullopt, IntError("5 ")},
        ConversionCase{"iIDBitCnt", "", std::nullopt, IntError("")},
        // the card type keeps its low 16 bits
        ConversionCase{"CardType", "65537", "1", ""}, ConversionCase{"CardType", "65535", "65535", ""},
        // ranged numbers go through the record's step and range tests
        ConversionCase{"iIDDispLen", "-0", "0", ""}, ConversionCase{"iFACDispLen", "26", "26", ""},
        ConversionCase{"iFACDispLen", "27", std::nullopt,
                       "ReaderConfigurationStruct::FacDigitCount setting must be between 0 and 26 inclusive"},
        ConversionCase{"iIDDispLen", "-1", std::nullopt,
                       "ReaderConfigurationStruct::IdDigitCount setting must be between 0 and 26 inclusive"},
        ConversionCase{"iLeadParityBitCnt", "142", "142", ""},
        ConversionCase{"iIDHoldTO", "75", std::nullopt, "DataHoldTimeMs must be a multiple of 50 milliseconds"},
        ConversionCase{"iIDHoldTO", "12750", "12750", ""},
        ConversionCase{"iBitStrmTO", "1024", std::nullopt,
                       "ReaderConfigurationStruct::LegacyBitStreamTimeOutMs setting must be between 0 and 1020 "
                       "inclusive"},
        ConversionCase{"iUSBKeyRlsTm", "6", std::nullopt, "KeyReleaseTimeMs must be a multiple of 4 milliseconds"},
        // the two counts are written only: any text is accepted and ignored
        ConversionCase{"iLeadChrCnt", "abc", "0", ""}, ConversionCase{"iTrailChrCnt", "3", "0", ""},
        // characters
        ConversionCase{"iLeadChr0", "321", "65", ""}, ConversionCase{"iLeadChr0", "0", "0", ""},
        ConversionCase{"iLeadChr2", "x", std::nullopt, IntError("x")},
        ConversionCase{"iCrdGnChr0", "13", "13", ""}));

// Every property with a field of its own: its setter stores into that field
// and nowhere else, and its getter reads that field and no other.
struct FieldCase {
    char const* key;
    // Offset and size mark the only bytes of the record that the setter may change.
    size_t offset;
    size_t size;
    char const* value;   // a value the setter accepts
    uint32_t stored;     // what the field then holds
};

// Takes position and size from the same member name, so the two cannot disagree. Both offsetof and
// sizeof need a real member, so a bit-field could not be listed this way.
#define VEL_FIELD(key, field, value, stored) \
    FieldCase { key, offsetof(ReaderConfiguration, field), sizeof(ReaderConfiguration::field), value, stored }

// Holds 46 of the 56 properties. The other ten are the two character counts, whose setters ignore
// their text, and the eight character properties, whose target slot depends on earlier calls.
// Every stored value differs from zero, because a zero could not be told from a field that was
// never written. That is why bNotBootDev is given "0": its inverted setter then stores 1. Timing
// values respect the step of their field, for example 12700 = 254 * 50 and 1008 = 252 * 4. A new
// property with its own field needs a line here to be covered.
std::vector<FieldCase> const FieldCases = {
    VEL_FIELD("AZERTYShiftlock", AzertyKeyboardShift, "1", 1),
    VEL_FIELD("ExtendedPrecisionMath", EnableFacExtendedPrecision, "1", 1),
    VEL_FIELD("iLeadParityBitCnt", TotalStripLeadingParityCount, "101", 101),
    VEL_FIELD("iTrailParityBitCnt", TotalStripTrailingParityCount, "102", 102),
    VEL_FIELD("iIDBitCnt", IdBitCount, "203", 203),
    VEL_FIELD("iTotalBitCnt", ExpectedBitCount, "204", 204),
    VEL_FIELD("bFixLenDsp", UseFixedLengthForFacAndId, "1", 1),
    VEL_FIELD("bFrcBitCntEx", EnforceExpectedBitCount, "1", 1),
    VEL_FIELD("bStripFac", StripFacFromId, "1", 1),
    VEL_FIELD("bSndFac", SendFacAfterStripping, "1", 1),
    VEL_FIELD("bUseDelFac2Id", UseIdAndFacDelimiter, "1", 1),
    VEL_FIELD("bNoUseELChar", DisableKeystrokeTerminationCharacter, "1", 1),
    VEL_FIELD("bSndOnRx", EnableContinuousRead, "1", 1),
    VEL_FIELD("bHaltKBSnd", DisableKeystroking, "1", 1),
    VEL_FIELD("iFACIDDelim", IdAndFacDelimiter, "205", 205),
    VEL_FIELD("iELDelim", TerminationCharacter, "206", 206),
    VEL_FIELD("iIDDispLen", IdDigitCount, "21", 21),
    VEL_FIELD("iFACDispLen", FacDigitCount, "22", 22),
    VEL_FIELD("iExOutputFormat", EnableExtendedMode, "1", 1),
    VEL_FIELD("iBitStrmTO", LegacyBitStreamTimeOutMs, "1016", 1016),
    VEL_FIELD("iIDHoldTO", DataHoldTimeMs, "12700", 12700),
    VEL_FIELD("iIDLockOutTm", LockOutTimeMs, "12650", 12650),
    VEL_FIELD("iUSBKeyPrsTm", KeyPressTimeMs, "1012", 1012),
    VEL_FIELD("iUSBKeyRlsTm", KeyReleaseTimeMs, "1008", 1008),
    VEL_FIELD("bUseLeadChrs", UseLeadingCharacters, "1", 1),
    VEL_FIELD("bDspHex", UseHexadecimalForBothFacAndId, "1", 1),
    VEL_FIELD("bWiegInvData", InvertWiegandBits, "1", 1),
    VEL_FIELD("bUseInvDataF", UseDataInvert, "1", 1),
    VEL_FIELD("bRevWiegBits", ReverseWiegandBits, "1", 1),
    VEL_FIELD("bBeepID", EnableBeepOnCardRead, "1", 1),
    VEL_FIELD("bRevBytes", ReverseWiegandBytes, "1", 1),
    VEL_FIELD("bUseNumKP", UseNumericKeypad, "1", 1),
    VEL_FIELD("bSndSFON", UseIndividualIdAndFacNumberFormats, "1", 1),
    VEL_FIELD("bSndSFFC", EnableHexadecimalFac, "1", 1),
    VEL_FIELD("bSndSFID", EnableHexadecimalId, "1", 1),
    VEL_FIELD("bPrxProEm", EnableProxProEmulation, "1", 1),
    VEL_FIELD("bUse64Bit", EnableIdExtendedPrecision, "1", 1),
    VEL_FIELD("bNotBootDev", UsbBootDevice, "0", 1),
    VEL_FIELD("bLowerCaseHex", UseLowercaseHex, "1", 1),
    VEL_FIELD("bAppCtrlsLED", EnabledSoftwareControlledLed, "1", 1),
    VEL_FIELD("iRedLEDState", EnableRedLed, "1", 1),
    VEL_FIELD("iGrnLEDState", EnableGreenLed, "1", 1),
    VEL_FIELD("iBeeperState", EnableOemBeeper, "1", 1),
    VEL_FIELD("iRelayState", EnableOemRelay, "1", 1),
    VEL_FIELD("CardType", CardType, "61442", 61442),
    VEL_FIELD("CardPriority", HighPriorityCardType, "1", 1),
};

#undef VEL_FIELD

TEST(HwgPropertyMappingFields, EachPropertyStoresAndReadsItsOwnField)
{
    // Baseline for the other getters. Comparing with a zero record instead of the text "0" matters
    // for bNotBootDev, which reads "1" when its field is zero.
    ReaderConfiguration const zero{};
    for (FieldCase const& c : FieldCases) {
        SCOPED_TRACE(c.key);
        ReaderConfiguration configuration{};
        Set(configuration, c.key, c.value);
        // Viewing the record as bytes also catches writes that land in a neighbouring field or
        // between fields.
        auto const* bytes = reinterpret_cast<uint8_t const*>(&configuration);
        uint32_t stored = 0;
        for (size_t i = 0; i < sizeof configuration; ++i) {
            if (i >= c.offset && i < c.offset + c.size) {
                // Puts the field together with the lowest byte first, which matches how a
                // little-endian machine stores it. For the card type 61442 the bytes are 2 and
                // 240, and 2 + 240 * 256 gives 61442 again. The 32-bit result has room for fields
                // of up to four bytes.
                stored |= static_cast<uint32_t>(bytes[i]) << (8 * (i - c.offset));
            } else {
                EXPECT_EQ(bytes[i], 0) << "byte " << i << " changed";
            }
        }
        EXPECT_EQ(stored, c.stored);
        // Expects exactly the text that was set, so the values in the table must be in the form
        // the getter writes, without leading zeros or signs.
        EXPECT_EQ(Get(configuration, c.key), c.value);
        // With one field set, every other getter must still give its zero-record answer. A getter
        // wired to the wrong field fails here even if its own setter is right. The offset
        // comparison leaves out the property under test.
        for (FieldCase const& other : FieldCases) {
            if (other.offset != c.offset) {
                EXPECT_EQ(Get(configuration, other.key), Get(zero, other.key)) << "getter of " << other.key;
            }
        }
    }
}

TEST(HwgPropertyMappingFlags, AnyNonZeroByteReadsAsOneAndBootDeviceIsInverted)
{
    ReaderConfiguration configuration{};
    uint8_t const two = 2;
    // Copies the raw byte 2 into the field. If the member is a bool, a plain assignment would turn
    // the 2 into 1 before the getter ever saw it.
    std::memcpy(&configuration.EnableRedLed, &two, 1);
    EXPECT_EQ(Get(configuration, "iRedLEDState"), "1");

    // Sets the field through the record's own method first, so the inversion in the getter is
    // tested apart from the one in the setter.
    configuration.SetUsbBootDevice(true);
    EXPECT_EQ(Get(configuration, "bNotBootDev"), "0");
    Set(configuration, "bNotBootDev", "1");
    EXPECT_FALSE(configuration.UsbBootDevice);
    EXPECT_EQ(Get(configuration, "bNotBootDev"), "1");
    Set(configuration, "bNotBootDev", "0");
    EXPECT_TRUE(configuration.UsbBootDevice);
}

// The characters are added in table order, so zeros leave no gaps and the
// fourth leading or trailing character is refused.
TEST(HwgPropertyMappingCharacters, AddedInTableOrder)
{
    ReaderConfiguration configuration{};
    Set(configuration, "iLeadChr0", "65");
    // A zero adds nothing and does not raise the count, so the 66 set next becomes the second
    // leading character although it was given under the key of the third.
    Set(configuration, "iLeadChr1", "0");
    Set(configuration, "iLeadChr2", "66");
    EXPECT_EQ(configuration.LeadingCharacterCount, 2);
    EXPECT_EQ(Get(configuration, "iLeadChrCnt"), "2");
    EXPECT_EQ(Get(configuration, "iLeadChr0"), "65");
    EXPECT_EQ(Get(configuration, "iLeadChr1"), "66");
    // Only two leading characters are counted, so the third position reads as "0".
    EXPECT_EQ(Get(configuration, "iLeadChr2"), "0");

    // Two leading characters and this one fill the three slots that both kinds share.
    Set(configuration, "iTrailChr0", "90");
    EXPECT_EQ(Get(configuration, "iTrailChrCnt"), "1");
    EXPECT_EQ(Get(configuration, "iTrailChr0"), "90");
    EXPECT_EQ(Get(configuration, "iTrailChr1"), "0");
    try {
        // The trailing count is only 1 here, so the refusal comes from the shared total: 2 + 1 + 1
        // = 4.
        Set(configuration, "iTrailChr1", "91");
        FAIL() << "a fourth character was accepted";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot add more than 3 Leading/Trailing Characters in total");
    }
    // The refused character must not have displaced those already stored.
    EXPECT_EQ(Get(configuration, "iLeadChr1"), "66");
    EXPECT_EQ(Get(configuration, "iTrailChr0"), "90");
}

// Counts taken over unchecked from elsewhere may claim more than the three
// slots; the getters then stay inside the record.
TEST(HwgPropertyMappingCharacters, OverfullCountsReadOnlyTheSlots)
{
    // The fields are assigned directly because the character setters refuse a total above three,
    // so they could not produce counts of 3 and 3.
    ReaderConfiguration configuration{};
    configuration.LeadingCharacterCount = 3;
    configuration.TrailingCharacterCount = 3;
    configuration.LeadingTrailingCharacter0 = 1;
    configuration.LeadingTrailingCharacter1 = 2;
    configuration.LeadingTrailingCharacter2 = 3;
    configuration.UseIndividualIdAndFacFixedLengths = 0x55; // the byte after the slots
    EXPECT_EQ(Get(configuration, "iLeadChr2"), "3");
    // Three leading characters use up all the slots, so the first trailing one would be a fourth.
    // The getter must give "0" here; reading on past the slots would return 0x55, that is "85".
    EXPECT_EQ(Get(configuration, "iTrailChr0"), "0");
    EXPECT_EQ(Get(configuration, "iTrailChr2"), "0");
    // The count itself is reported as stored, without being cut down to the characters that can be
    // read.
    EXPECT_EQ(Get(configuration, "iTrailChrCnt"), "3");
}

// As with the leading characters, a zero takes up no slot. The 13 set under iCrdGnChr1 therefore
// reads back under iCrdGnChr0, so these properties do not always return what was set under the
// same key.
TEST(HwgPropertyMappingCharacters, CardGoneCharacterAfterAZeroTakesTheFirstSlot)
{
    ReaderConfiguration configuration{};
    Set(configuration, "iCrdGnChr0", "0");
    Set(configuration, "iCrdGnChr1", "13");
    EXPECT_EQ(configuration.CardGoneCharacter1, 13);
    EXPECT_EQ(configuration.CardGoneCharacter2, 0);
    EXPECT_EQ(Get(configuration, "iCrdGnChr0"), "13");
    EXPECT_EQ(Get(configuration, "iCrdGnChr1"), "0");
}

} // namespace
