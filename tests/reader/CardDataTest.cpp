/*
 * Checks when a card record counts as empty, when two records are equal and how the bytes are
 * handed out as text or as a pointer. Equality depends on which record stands on the left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CardData.h"

namespace {

Vel::CardData Card(std::vector<uint8_t> bytes, uint32_t bits)
{
    Vel::CardData card;
    card.data = std::move(bytes);
    card.bitCount = bits;
    return card;
}

// Only the last byte varies, so a comparison or zero check that stops early gives the wrong
// answer.
std::vector<uint8_t> ThirtyTwo(uint8_t last = 0)
{
    std::vector<uint8_t> bytes(32, 0);
    bytes[31] = last;
    return bytes;
}

TEST(CardData, EmptyOnlyWithoutBitsAndBytes)
{
    EXPECT_TRUE(Card(ThirtyTwo(), 0).IsEmpty());
    EXPECT_TRUE(Card({}, 0).IsEmpty());
    // Zero bits alone are not enough: a single nonzero byte makes the record non-empty.
    EXPECT_FALSE(Card(ThirtyTwo(1), 0).IsEmpty());
    EXPECT_FALSE(Card(ThirtyTwo(), 26).IsEmpty());
}

struct EqualityCase {
    std::string name;
    Vel::CardData left;
    Vel::CardData right;
    bool equal;
};

void PrintTo(EqualityCase const& c, std::ostream* os)
{
    *os << c.name;
}

// The left record's length sets how much is compared: {1, 2} equals {1, 2, 3}, but swapped the two
// differ.
std::vector<EqualityCase> const kEquality = {
    {"SameBytesAndBits", Card(ThirtyTwo(7), 26), Card(ThirtyTwo(7), 26), true},
    {"BitCountsDiffer", Card(ThirtyTwo(7), 26), Card(ThirtyTwo(7), 34), false},
    {"LastByteDiffers", Card(ThirtyTwo(7), 26), Card(ThirtyTwo(8), 26), false},
    {"LeftIsPrefixOfRight", Card({1, 2}, 26), Card({1, 2, 3}, 26), true},
    {"RightShorterThanLeft", Card({1, 2, 3}, 26), Card({1, 2}, 26), false},
    {"RightEmptyLeftNot", Card({1}, 26), Card({}, 26), false},
};

class CardDataEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(CardDataEquality, ComparesBitCountAndTheLeftRecordsBytes)
{
    EXPECT_EQ(GetParam().left == GetParam().right, GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, CardDataEquality, ::testing::ValuesIn(kEquality),
                         [](auto const& info) { return info.param.name; });

TEST(CardData, AsStringKeepsZeroBytes)
{
    // The leading zero would end a C string at once, giving length 0 instead of 32.
    std::vector<uint8_t> bytes(32, 0);
    bytes[1] = 0x41;
    Vel::CardData card = Card(bytes, 26);
    std::string const text = card.AsString();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], 'A');
    // The pointer leads into the record's own storage, not to a copy.
    EXPECT_EQ(card.AsByteArray(), card.data.data());
}

} // namespace
