/*
 * Checks the three functions that deal with USB location identifiers: reading one from text,
 * writing one as text, and comparing a requested one with a found one. The parser and the matcher
 * run through tables of cases. The formatter is checked on fixed values and by feeding its output
 * back to the parser, so the two must agree on the hex form.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "transport/UsbBusPath.h"

namespace {

using VelTransport::FormatLocationId;
using VelTransport::LocationIdMatches;
using VelTransport::ParseUsbBusPath;

struct ParseCase {
    char const* label;
    char const* text;
    // Zero can serve as the refusal mark because the parser refuses a zero identifier too: "0" and
    // "0x0" are both error rows.
    uint32_t expected; // 0: refused
};

void PrintTo(ParseCase const& c, std::ostream* os) { *os << c.label; }

class ParseUsbBusPathCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseUsbBusPathCases, ParsesHexOrDecimalAndRefusesTheRest)
{
    ParseCase const& c = GetParam();
    if (c.expected != 0) {
        EXPECT_EQ(ParseUsbBusPath(c.text), c.expected);
        return;
    }
    try {
        ParseUsbBusPath(c.text);
        FAIL() << "expected a refusal";
    } catch (std::runtime_error const& e) {
        // A std::string must not be built from a null pointer, so the null row expects the same
        // message as empty text, with nothing between the quotes.
        std::string const shown = c.text != nullptr ? c.text : "";
        EXPECT_EQ(std::string(e.what()), "Invalid macOS USB bus path format: '" + shown +
                                             "'. Expected hex location ID (e.g. '0x14100000') or decimal (e.g. "
                                             "'336592896')");
    }
}

// The hex and decimal rows meet in one value: 0x14000000 is 335544320 and 0x100000 is 1048576,
// together 336592896. The limit rows stand on both sides of 32 bits: 4294967295 is accepted,
// 4294967296 refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseUsbBusPathCases,
    ::testing::Values(ParseCase{"Hex", "0x14100000", 0x14100000u}, ParseCase{"UpperX", "0X14100000", 0x14100000u},
                      ParseCase{"Decimal", "336592896", 0x14100000u}, ParseCase{"HexMax", "0xFFFFFFFF", 0xFFFFFFFFu},
                      ParseCase{"DecimalMax", "4294967295", 0xFFFFFFFFu},
                      ParseCase{"LeadingZeroIsDecimal", "010", 10u}, ParseCase{"Zero", "0", 0},
                      ParseCase{"HexZero", "0x0", 0}, ParseCase{"TooLarge", "4294967296", 0},
                      ParseCase{"HexTooLarge", "0x100000000", 0}, ParseCase{"BadHexDigit", "0x1G", 0},
                      ParseCase{"Negative", "-5", 0}, ParseCase{"MinusInside", "0x14-1", 0},
                      ParseCase{"TrailingBlank", "336592896 ", 0}, ParseCase{"Empty", "", 0},
                      ParseCase{"Null", nullptr, 0}, ParseCase{"PrefixOnly", "0x", 0},
                      ParseCase{"Letters", "abc", 0}, ParseCase{"HugeNumber", "99999999999999999999999", 0}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(FormatLocationIdTest, EightLowerCaseHexDigits)
{
    EXPECT_EQ(FormatLocationId(0x14100000u), "0x14100000");
    EXPECT_EQ(FormatLocationId(0x01420000u), "0x01420000");
    EXPECT_EQ(FormatLocationId(0xABCDEF12u), "0xabcdef12");
    // The leading zero must survive formatting and still be read as hex.
    EXPECT_EQ(ParseUsbBusPath(FormatLocationId(0x01420000u).c_str()), 0x01420000u);
}

struct MatchCase {
    uint32_t requested;
    uint32_t found;
    bool matches;
};

// The rule is not symmetric: only the requested side can be a wildcard. 0x14100000 takes
// 0x14100003, but 0x14100001 does not take 0x14100000. The upper 24 bits must agree in either
// case, so 0x14100100 is no match for 0x14100000.
TEST(LocationIdMatchesTest, LowByteZeroMatchesAnyLowByteOtherwiseExact)
{
    MatchCase const cases[] = {
        {0x14100000u, 0x14100000u, true},  {0x14100000u, 0x14100003u, true},
        {0x14100001u, 0x14100001u, true},  {0x14100001u, 0x14100000u, false},
        {0x14100001u, 0x14100003u, false}, {0x14100000u, 0x14200000u, false},
        {0x14100000u, 0x14100100u, false}, {0x01123400u, 0x01123456u, true},
    };
    for (MatchCase const& c : cases) {
        EXPECT_EQ(LocationIdMatches(c.requested, c.found), c.matches)
            << std::hex << c.requested << " vs " << c.found;
    }
}

} // namespace
