/*
 * Checks the string helpers for parsing, splitting, trimming, joining and hexadecimal output,
 * largely through tables of input and expected result. The parsers are strict: they accept a whole
 * text or throw an OrvantaException that quotes it, and blanks are not skipped. Each table has a
 * parameter struct, a PrintTo function that Google Test calls to describe a failing case, and one
 * test body that runs for every row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaException.h"
#include "common/StringUtils.h"

namespace {

struct ParseIntCase {
    char const* text;
    int base;
    std::optional<int32_t> expected; // empty when the text is refused
};

void PrintTo(ParseIntCase const& c, std::ostream* os) { *os << "'" << c.text << "' base " << c.base; }

class ParseIntTable : public ::testing::TestWithParam<ParseIntCase> {};

// A row with an expected value takes the early return; the others must throw. The position
// reported by the exception is compared too, so moving the throw in the implementation means
// updating the test.
TEST_P(ParseIntTable, ParsesOrRefuses)
{
    ParseIntCase const& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(StringUtils::ParseInt(c.text, c.base), *c.expected);
        return;
    }
    try {
        StringUtils::ParseInt(c.text, c.base);
        FAIL() << "expected refusal of \"" << c.text << "\"";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), std::string("Invalid integer string: \"") + c.text + "\"");
        EXPECT_EQ(e.GetFile(), "StringUtils");
        EXPECT_EQ(e.GetLine(), 61);
        EXPECT_EQ(e.GetFunction(), "ParseInt");
    }
}

// Both ends of the 32-bit range are accepted and the next value beyond each is refused. 4294967296
// is 2 to the power 32 and would turn into 0 if it were cut to 32 bits, and the twenty nines do
// not even fit 64 bits. A single minus is the only sign allowed, and base 16 takes no 0x prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntTable,
    ::testing::Values(ParseIntCase{"0", 10, 0}, ParseIntCase{"42", 10, 42}, ParseIntCase{"-17", 10, -17},
                      ParseIntCase{"2147483647", 10, 2147483647}, ParseIntCase{"-2147483648", 10, INT32_MIN},
                      ParseIntCase{"-0", 10, 0}, ParseIntCase{"1F", 16, 31}, ParseIntCase{"1f", 16, 31},
                      ParseIntCase{"ff", 16, 255}, ParseIntCase{"2147483648", 10, std::nullopt},
                      ParseIntCase{"-2147483649", 10, std::nullopt}, ParseIntCase{"4294967296", 10, std::nullopt},
                      ParseIntCase{"99999999999999999999", 10, std::nullopt}, ParseIntCase{"+5", 10, std::nullopt},
                      ParseIntCase{" 5", 10, std::nullopt}, ParseIntCase{"5 ", 10, std::nullopt},
                      ParseIntCase{"", 10, std::nullopt}, ParseIntCase{"-", 10, std::nullopt},
                      ParseIntCase{"--5", 10, std::nullopt}, ParseIntCase{"0x1F", 16, std::nullopt},
                      ParseIntCase{"1A", 10, std::nullopt}, ParseIntCase{"12g", 16, std::nullopt}));

TEST(StringUtilsTest, ParseBoolAcceptsOnlyOneAndZero)
{
    EXPECT_TRUE(StringUtils::ParseBool("1"));
    EXPECT_FALSE(StringUtils::ParseBool("0"));
    // Neither surrounding blanks, words, an empty text nor a leading zero count as a boolean.
    for (char const* text : {" 1", "true", "", "01", "0 "}) {
        try {
            StringUtils::ParseBool(text);
            FAIL() << "expected refusal of \"" << text << "\"";
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), std::string("Invalid boolean string: \"") + text + "\"");
            EXPECT_EQ(e.GetFile(), "StringUtils");
            EXPECT_EQ(e.GetLine(), 70);
            EXPECT_EQ(e.GetFunction(), "ParseBool");
        }
    }
}

struct SplitCase {
    char const* text;
    char const* delimiter;
    std::vector<std::string> pieces;
};

void PrintTo(SplitCase const& c, std::ostream* os) { *os << "'" << c.text << "' at '" << c.delimiter << "'"; }

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, KeepsInnerAndLeadingEmptyPiecesDropsTrailing)
{
    SplitCase const& c = GetParam();
    EXPECT_EQ(StringUtils::Split(c.text, c.delimiter), c.pieces);
}

// The piece after a final delimiter is dropped when it is empty: "a," gives one piece, and ","
// gives a single empty piece, the one before the delimiter. An empty text gives no pieces at all.
// Longer delimiters match as a whole, so "a:b" is not split at "::".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(SplitCase{"a,,b", ",", {"a", "", "b"}}, SplitCase{",a", ",", {"", "a"}},
                      SplitCase{"a,", ",", {"a"}}, SplitCase{",", ",", {""}}, SplitCase{"", ",", {}},
                      SplitCase{"abc", ",", {"abc"}}, SplitCase{"a::b::", "::", {"a", "b"}},
                      SplitCase{"a:b", "::", {"a:b"}}, SplitCase{"key = value", " = ", {"key", "value"}},
                      // An empty delimiter gives the text as one piece instead of looping.
                      SplitCase{"abc", "", {"abc"}}, SplitCase{"", "", {}}));

// The byte 0xA0 is a no-break space in Latin-1 and must stay. Its literal is split before the a,
// which is a hexadecimal digit and would otherwise be read as part of the escape.
TEST(StringUtilsTest, TrimRemovesCLocaleWhiteSpaceAtBothEnds)
{
    EXPECT_EQ(StringUtils::Trim(" \t\n\v\f\rabc d\r\n"), "abc d");
    EXPECT_EQ(StringUtils::Trim(" \t \t"), "");
    EXPECT_EQ(StringUtils::Trim(""), "");
    EXPECT_EQ(StringUtils::Trim("x"), "x");
    // Only the six C-locale space characters count, whatever the locale.
    EXPECT_EQ(StringUtils::Trim("\xA0" "a\xA0"), "\xA0" "a\xA0");
}

TEST(StringUtilsTest, JoinAndStartsWith)
{
    EXPECT_EQ(StringUtils::Join({}, ", "), "");
    EXPECT_EQ(StringUtils::Join({"a"}, ", "), "a");
    // An empty piece still gets its separators, hence the two in a row.
    EXPECT_EQ(StringUtils::Join({"a", "", "b"}, ", "), "a, , b");
    EXPECT_TRUE(StringUtils::StartsWith("[Header]", "[Head"));
    EXPECT_TRUE(StringUtils::StartsWith("abc", ""));
    EXPECT_FALSE(StringUtils::StartsWith("ab", "abc"));
    EXPECT_FALSE(StringUtils::StartsWith("xbc", "abc"));
}

struct HexCase {
    uint32_t value;
    int width;
    char const* text;
};

// std::dec switches the base back, so the width is printed in decimal.
void PrintTo(HexCase const& c, std::ostream* os) { *os << "0x" << std::hex << std::uppercase << c.value << std::dec << " width " << c.width; }

class ToHexStringTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(ToHexStringTable, PadsButNeverCuts)
{
    EXPECT_EQ(StringUtils::ToHexString(GetParam().value, GetParam().width), GetParam().text);
}

// The width is a minimum: 255 at width 4 is padded to 00FF, while 0x12345 at width 2 keeps its
// five digits. Zero at width 0 still gives one digit.
INSTANTIATE_TEST_SUITE_P(Cases, ToHexStringTable,
                         ::testing::Values(HexCase{255, 4, "00FF"}, HexCase{0x12345, 2, "12345"}, HexCase{0, 2, "00"},
                                           HexCase{0, 0, "0"}, HexCase{0xCBF43926u, 8, "CBF43926"},
                                           HexCase{0xabc, 0, "ABC"}));

} // namespace
