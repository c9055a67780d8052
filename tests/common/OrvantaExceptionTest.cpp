/*
 * Checks the out-of-range helper ThrowExceptionForPropertyOutOfRange and what OrvantaException
 * reports. Two parameterised suites pass values at and just past the bounds, one with 32-bit
 * arguments and one with 8-bit ones, and compare the whole message and the reported location, not
 * just the fact of a throw. The last test builds exceptions directly, so a failure there points at
 * the class and not at the range check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OrvantaException.h"

namespace {

struct RangeCase {
    // Doubles as the suffix of the generated test name, so it must be unique in its suite and hold
    // nothing but letters, digits and underscores.
    char const* label;
    uint32_t value;
    uint32_t min;
    uint32_t max;
    bool passes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the struct.
void PrintTo(RangeCase const& c, std::ostream* os) { *os << c.label; }

class RangeCheck32 : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeCheck32, PassesInsideBoundsAndThrowsOutside)
{
    RangeCase const& c = GetParam();
    if (c.passes) {
        EXPECT_NO_THROW(ThrowExceptionForPropertyOutOfRange(std::string("Rec::Field"), c.value, c.min, c.max));
        return;
    }
    try {
        ThrowExceptionForPropertyOutOfRange(std::string("Rec::Field"), c.value, c.min, c.max);
        // FAIL() records the failure and returns; it throws nothing, so the handler below does not
        // see it.
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Rec::Field setting must be between " + std::to_string(c.min) + " and " +
                                      std::to_string(c.max) + " inclusive");
        EXPECT_STREQ(e.what(), e.GetMessage().c_str());
        EXPECT_EQ(e.GetFile(), "OrvantaException");
        // The reported location is part of the expectation, so it has to stay 47 when the helper
        // changes.
        EXPECT_EQ(e.GetLine(), 47);
        EXPECT_EQ(e.GetFunction(), "ThrowExceptionForPropertyOutOfRange");
        EXPECT_EQ(e.GetExceptionType(), "OrvantaException");
    }
}

// FullWidth lies one past a maximum of 4294967294, so the expected text also shows that the bound
// is printed as an unsigned number.
INSTANTIATE_TEST_SUITE_P(Bounds, RangeCheck32,
                         ::testing::Values(RangeCase{"AtMin", 10, 10, 20, true}, RangeCase{"AtMax", 20, 10, 20, true},
                                           RangeCase{"BelowMin", 9, 10, 20, false},
                                           RangeCase{"AboveMax", 21, 10, 20, false},
                                           RangeCase{"ZeroMin", 0, 0, 26, true},
                                           RangeCase{"FullWidth", 0xFFFFFFFFu, 0, 0xFFFFFFFEu, false}),
                         [](auto const& info) { return std::string(info.param.label); });

struct Range8Case {
    char const* label;
    uint8_t value;
    uint8_t min;
    uint8_t max;
    char const* message; // nullptr when the value passes
};

void PrintTo(Range8Case const& c, std::ostream* os) { *os << c.label; }

class RangeCheck8 : public ::testing::TestWithParam<Range8Case> {};

// A stream prints uint8_t as a character, so without a conversion the bounds 65 and 90 would read
// "A" and "Z" in the message.
TEST_P(RangeCheck8, PrintsBoundsAsNumbers)
{
    Range8Case const& c = GetParam();
    std::string const name = "FieldSeparatorDataHeader::FieldEntryCount";
    if (c.message == nullptr) {
        EXPECT_NO_THROW(ThrowExceptionForPropertyOutOfRange(name, c.value, c.min, c.max));
        return;
    }
    try {
        ThrowExceptionForPropertyOutOfRange(name, c.value, c.min, c.max);
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_EQ(e.GetFile(), "OrvantaException");
        EXPECT_EQ(e.GetLine(), 47);
        EXPECT_EQ(e.GetFunction(), "ThrowExceptionForPropertyOutOfRange");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RangeCheck8,
    ::testing::Values(
        Range8Case{"AtMax", 31, 0, 31, nullptr}, Range8Case{"AtMin", 0, 0, 31, nullptr},
        Range8Case{"AboveMax", 32, 0, 31,
                   "FieldSeparatorDataHeader::FieldEntryCount setting must be between 0 and 31 inclusive"},
        Range8Case{"BelowMin", 64, 65, 90,
                   "FieldSeparatorDataHeader::FieldEntryCount setting must be between 65 and 90 inclusive"},
        Range8Case{"AboveMaxNearTop", 255, 1, 254,
                   "FieldSeparatorDataHeader::FieldEntryCount setting must be between 1 and 254 inclusive"}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(OrvantaExceptionTest, CarriesWhereItWasThrown)
{
    OrvantaException const fromString(std::string("text"), "File", 12, "Func");
    OrvantaException const fromChars("text", "File", 12, "Func");
    // Both constructors, from std::string and from a character pointer, must give the same
    // observable exception.
    for (auto const* e : {&fromString, &fromChars}) {
        EXPECT_STREQ(e->what(), "text");
        EXPECT_EQ(e->GetMessage(), "text");
        EXPECT_EQ(e->GetFile(), "File");
        EXPECT_EQ(e->GetLine(), 12);
        EXPECT_EQ(e->GetFunction(), "Func");
        EXPECT_EQ(e->GetExceptionType(), "OrvantaException");
    }
}

} // namespace
