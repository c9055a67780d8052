#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "OrvantaException.h"

namespace {

using VelCommon::ApplicationData;
using VelCommon::ExtendedConfiguration;
using VelCommon::FieldEntry;
using VelCommon::FieldSeparatorDataHeader;
using VelCommon::SeparatorCharacter;
using VelCommon::SeparatorEntry;

using Bytes = std::vector<uint8_t>;

FieldSeparatorDataHeader ValidHeader(uint8_t fieldCount = 0, uint8_t separatorCount = 0)
{
    FieldSeparatorDataHeader header{};
    header.Version = 1;
    header.HeaderSize = 4;
    header.FieldEntrySize = 4;
    header.FieldEntryCount = fieldCount;
    header.SeparatorEntrySize = 2;
    header.SeparatorEntryCount = separatorCount;
    header.MaxStorageSize = 16;
    return header;
}

std::unique_ptr<ExtendedConfiguration> EmptyConfig()
{
    // On the heap and exactly its own size, so a read past its arrays shows
    // under the address sanitizer.
    auto config = std::make_unique<ExtendedConfiguration>();
    config->Header = ValidHeader();
    return config;
}

FieldEntry ExampleFieldEntry()
{
    FieldEntry entry{};
    entry.FieldValid = 1;
    entry.ConversionType = 2;
    entry.FixedFieldOutputLength = 10;
    entry.ReverseBytes = 1;
    entry.UseHash = 1;
    entry.StartingBitPosition = 8;
    entry.BitCountOfField = 26;
    return entry;
}

SeparatorEntry ExampleSeparator()
{
    SeparatorEntry entry{};
    entry.SeparatorValid = 1;
    entry.CharacterSize = 2;
    entry.VirtualCharacterCount = 3;
    entry.ByteOffset = 0;
    entry.characters[0] = {0x04, 0x00};
    entry.characters[1] = {0x05, 0x01};
    entry.characters[2] = {0x2C, 0x00};
    return entry;
}

Bytes WithFill(Bytes head, Bytes const& tail)
{
    head.resize(ExtendedConfiguration::ImageSize - tail.size(), 0xFF);
    head.insert(head.end(), tail.begin(), tail.end());
    // An exact-size copy, so a read past the end shows under the sanitizer.
    return Bytes(head.begin(), head.end());
}

void ExpectFailure(std::function<void()> const& action, std::string const& message, std::string const& file,
                   int line, std::string const& function)
{
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), message);
        EXPECT_EQ(e.GetFile(), file);
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_EQ(e.GetFunction(), function);
    }
}

std::string Range(std::string const& name, int min, int max)
{
    return name + " setting must be between " + std::to_string(min) + " and " + std::to_string(max) + " inclusive";
}

// ---------------------------------------------------------------------------
// Fixed images.

TEST(ExtendedConfigurationImageTest, EmptyConfiguration)
{
    auto const config = EmptyConfig();
    Bytes const image = config->ToVector();
    EXPECT_EQ(image, WithFill({0x14, 0x40, 0x20, 0x10}, {0x00, 0x00}));
    EXPECT_EQ(ExtendedConfiguration::FromVector(image), *config);
}

TEST(ExtendedConfigurationImageTest, FieldEntryAndSeparatorEntryBytes)
{
    EXPECT_EQ(ExampleFieldEntry().ToVector(), (Bytes{0xCA, 0x42, 0x08, 0x1A}));
    EXPECT_EQ(FieldEntry::FromVector({0xCA, 0x42, 0x08, 0x1A}), ExampleFieldEntry());
    EXPECT_EQ(ExampleSeparator().ToVector(), (Bytes{0xC3, 0x00}));
}

TEST(ExtendedConfigurationImageTest, EntriesCharactersAndApplicationData)
{
    auto config = EmptyConfig();
    config->Header = ValidHeader(1, 1);
    config->FieldEntries[0] = ExampleFieldEntry();
    config->SeparatorEntries[0] = ExampleSeparator();
    config->AppData = {2, 1, 26};

    Bytes const image = config->ToVector();
    Bytes const expected = WithFill({0x14, 0x41, 0x21, 0x10,              // header
                                     0xCA, 0x42, 0x08, 0x1A,              // field entry
                                     0xC3, 0x00,                          // separator entry
                                     0x04, 0x00, 0x05, 0x01, 0x2C, 0x00}, // its three two-byte characters
                                    {0x82, 0x1A});
    EXPECT_EQ(image, expected);
    EXPECT_EQ(ExtendedConfiguration::FromVector(image), *config);
}

TEST(ExtendedConfigurationImageTest, EachFieldEntryValueHasItsOwnBits)
{
    struct BitCase {
        char const* label;
        uint8_t FieldEntry::*member;
        uint8_t value;
        Bytes wire;
    };
    std::vector<BitCase> const cases = {
        {"FieldValid", &FieldEntry::FieldValid, 1, {0x80, 0x00, 0x00, 0x00}},
        {"ConversionType", &FieldEntry::ConversionType, 1, {0x20, 0x00, 0x00, 0x00}},
        {"ConversionTypeHigh", &FieldEntry::ConversionType, 3, {0x60, 0x00, 0x00, 0x00}},
        {"FixedFieldOutputLength", &FieldEntry::FixedFieldOutputLength, 31, {0x1F, 0x00, 0x00, 0x00}},
        {"ReverseBits", &FieldEntry::ReverseBits, 1, {0x00, 0x80, 0x00, 0x00}},
        {"ReverseBytes", &FieldEntry::ReverseBytes, 1, {0x00, 0x40, 0x00, 0x00}},
        {"FiveBMS", &FieldEntry::FiveBMS, 1, {0x00, 0x20, 0x00, 0x00}},
        {"InvertBits", &FieldEntry::InvertBits, 1, {0x00, 0x10, 0x00, 0x00}},
        {"ReverseAllBytes", &FieldEntry::ReverseAllBytes, 1, {0x00, 0x08, 0x00, 0x00}},
        {"UseHash", &FieldEntry::UseHash, 1, {0x00, 0x02, 0x00, 0x00}},
        {"LowBitFlag", &FieldEntry::LowBitFlag, 1, {0x00, 0x01, 0x00, 0x00}},
        {"StartingBitPosition", &FieldEntry::StartingBitPosition, 0xA5, {0x00, 0x00, 0xA5, 0x00}},
        {"BitCountOfField", &FieldEntry::BitCountOfField, 0x5A, {0x00, 0x00, 0x00, 0x5A}},
    };
    for (BitCase const& c : cases) {
        SCOPED_TRACE(c.label);
        FieldEntry entry{};
        entry.*c.member = c.value;
        EXPECT_EQ(entry.ToVector(), c.wire);
        EXPECT_EQ(FieldEntry::FromVector(c.wire), entry);
    }
}

TEST(ExtendedConfigurationImageTest, EncodingTakesTheLowBitsOfEachValue)
{
    FieldEntry entry{};
    entry.FieldValid = 3;              // written as 1
    entry.ConversionType = 6;          // written as 2
    entry.FixedFieldOutputLength = 40; // written as 8
    entry.UseHash = 2;                 // written as 0
    entry.LowBitFlag = 3;              // written as 1
    EXPECT_EQ(entry.ToVector(), (Bytes{0xC8, 0x01, 0x00, 0x00}));

    FieldSeparatorDataHeader header = ValidHeader(33, 2); // 33 written as 1
    header.FieldEntrySize = 5;                            // written as 2 (5 / 2)
    EXPECT_EQ(header.ToVector(), (Bytes{0x14, 0x41, 0x22, 0x10}));

    SeparatorEntry odd{};
    odd.CharacterSize = 3; // odd: one-byte characters
    odd.VirtualCharacterCount = 1;
    EXPECT_EQ(odd.ToVector(), (Bytes{0x01, 0x00}));
    SeparatorEntry even{};
    even.CharacterSize = 0; // even: two-byte characters
    EXPECT_EQ(even.ToVector(), (Bytes{0x40, 0x00}));

    EXPECT_EQ((ApplicationData{0x0D, 3, 7}.ToVector()), (Bytes{0x85, 0x07}));
}

TEST(ExtendedConfigurationImageTest, CharactersAreWrittenInTheWidthTheEntryEncodes)
{
    for (uint8_t size : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(static_cast<int>(size));
        auto config = EmptyConfig();
        config->Header = ValidHeader(0, 2);
        config->SeparatorEntries[0].CharacterSize = size;
        config->SeparatorEntries[0].VirtualCharacterCount = 2;
        config->SeparatorEntries[0].characters[0] = {0x10, 0x11};
        config->SeparatorEntries[0].characters[1] = {0x12, 0x13};
        config->SeparatorEntries[1].CharacterSize = 1;
        config->SeparatorEntries[1].VirtualCharacterCount = 1;
        config->SeparatorEntries[1].characters[0] = {0x2A, 0};

        Bytes const image = config->ToVector();
        bool const wide = size % 2 == 0;
        Bytes const characters = wide ? Bytes{0x10, 0x11, 0x12, 0x13, 0x2A} : Bytes{0x10, 0x12, 0x2A};
        EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 8 + static_cast<std::ptrdiff_t>(characters.size())),
                  characters);
        EXPECT_EQ(image[8 + characters.size()], 0xFF);

        // The image decodes to the same characters and re-encodes to itself.
        ExtendedConfiguration const decoded = ExtendedConfiguration::FromVector(image);
        EXPECT_EQ(decoded.SeparatorEntries[0].CharacterSize, wide ? 2 : 1);
        EXPECT_EQ(decoded.SeparatorEntries[1].characters[0].USBKeyScanCode, 0x2A);
        EXPECT_EQ(decoded.ToVector(), image);
    }
}

TEST(ExtendedConfigurationImageTest, DecodingDropsTheBitsThatCarryNothing)
{
    // Field byte 1 bit 2, separator byte 0 bit 5 and application bits 3 to 6 set.
    Bytes const image = WithFill({0x14, 0x41, 0x21, 0x10, 0x00, 0x04, 0x00, 0x00, 0x20, 0x00}, {0x78, 0x00});
    ExtendedConfiguration const decoded = ExtendedConfiguration::FromVector(image);
    EXPECT_EQ(decoded.FieldEntries[0], FieldEntry{});
    EXPECT_EQ(decoded.SeparatorEntries[0].SeparatorValid, 0);
    EXPECT_EQ(decoded.SeparatorEntries[0].CharacterSize, 1);
    EXPECT_EQ(decoded.SeparatorEntries[0].VirtualCharacterCount, 0);
    EXPECT_EQ(decoded.AppData, (ApplicationData{0, 0, 0}));
    EXPECT_EQ(decoded.ToVector(),
              WithFill({0x14, 0x41, 0x21, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00}));
}

TEST(ExtendedConfigurationImageTest, ApplicationDataComesFromTheLastTwoBytes)
{
    Bytes longer = WithFill({0x14, 0x40, 0x20, 0x10}, {0x00, 0x00});
    longer.push_back(0x83);
    longer.push_back(0x30);
    ExtendedConfiguration const decoded = ExtendedConfiguration::FromVector(longer);
    EXPECT_EQ(decoded.AppData, (ApplicationData{3, 1, 0x30}));
}

TEST(ExtendedConfigurationImageTest, ApplicationDataOverwritesWhatReachesTheLastTwoBytes)
{
    // 4 + 30 * 4 = 124 bytes of header and fields; one separator takes 124 and
    // 125, and its two one-byte characters would be 126 and 127.
    auto config = EmptyConfig();
    config->Header = ValidHeader(30, 1);
    for (size_t i = 0; i < 30; ++i) {
        config->FieldEntries[i].BitCountOfField = static_cast<uint8_t>(i);
    }
    config->SeparatorEntries[0].CharacterSize = 1;
    config->SeparatorEntries[0].VirtualCharacterCount = 2;
    config->SeparatorEntries[0].characters[0] = {0x11, 0};
    config->SeparatorEntries[0].characters[1] = {0x22, 0};
    config->AppData = {1, 0, 0x40};

    Bytes const image = config->ToVector();
    ASSERT_EQ(image.size(), 128u);
    EXPECT_EQ(image[123], 29);
    EXPECT_EQ(image[124], 0x02);
    EXPECT_EQ(image[126], 0x01);
    EXPECT_EQ(image[127], 0x40);
}

// ---------------------------------------------------------------------------
// Length failures of every decoder.

struct LengthCase {
    char const* label;
    std::function<void()> decode;
    char const* message;
    char const* file;
    int line;
};

void PrintTo(LengthCase const& c, std::ostream* os)
{
    *os << c.label;
}

class DecoderLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DecoderLengths, ShortInputFailsWithTheRecordsMessage)
{
    LengthCase const& c = GetParam();
    ExpectFailure(c.decode, c.message, c.file, c.line, "FromVector");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecoderLengths,
    ::testing::Values(
        LengthCase{"Header", [] { FieldSeparatorDataHeader::FromVector(Bytes(3, 0)); },
                   "FieldSeparatorDataHeader::FromVector requires at least 4 bytes", "FieldSeparatorDataHeader", 13},
        LengthCase{"FieldEntry", [] { FieldEntry::FromVector(Bytes(3, 0)); },
                   "FieldEntry::FromVector requires at least 4 bytes", "FieldEntry", 13},
        LengthCase{"SeparatorEntry", [] { SeparatorEntry::FromVector(Bytes(1, 0)); },
                   "SeparatorEntry::FromVector requires at least 2 bytes", "SeparatorEntry", 14},
        LengthCase{"SeparatorCharacter", [] { SeparatorCharacter::FromVector(Bytes{}); },
                   "SeparatorCharacter::FromVector requires at least 1 byte", "SeparatorCharacter", 13},
        LengthCase{"ApplicationData", [] { ApplicationData::FromVector(Bytes(1, 0)); },
                   "ApplicationData::FromVector requires at least 2 bytes", "ApplicationData", 13},
        LengthCase{"Configuration127", [] { ExtendedConfiguration::FromVector(Bytes(127, 0xFF)); },
                   "ExtendedConfiguration::FromVector requires at least 128 bytes", "ExtendedConfiguration", 14},
        LengthCase{"ConfigurationEmpty", [] { ExtendedConfiguration::FromVector(Bytes{}); },
                   "ExtendedConfiguration::FromVector requires at least 128 bytes", "ExtendedConfiguration", 14}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(SeparatorCharacterTest, SecondByteIsTakenOnlyWhenPresent)
{
    EXPECT_EQ(SeparatorCharacter::FromVector({0x28}), (SeparatorCharacter{0x28, 0}));
    EXPECT_EQ(SeparatorCharacter::FromVector({0x28, 0x02, 0x03}), (SeparatorCharacter{0x28, 0x02}));
}

// ---------------------------------------------------------------------------
// Images whose header describes more than the bytes hold.

struct OverlongCase {
    char const* label;
    Bytes head; // the image's first bytes; the rest is 0xFF and two zero bytes
    char const* message;
    char const* file;
    int line;
};

void PrintTo(OverlongCase const& c, std::ostream* os)
{
    *os << c.label;
}

class OverlongImages : public ::testing::TestWithParam<OverlongCase> {};

TEST_P(OverlongImages, FailWithoutReadingPastTheImage)
{
    OverlongCase const& c = GetParam();
    Bytes const image = WithFill(c.head, {0x00, 0x00});
    ASSERT_EQ(image.size(), 128u);
    ExpectFailure([&] { ExtendedConfiguration::FromVector(image); }, c.message, c.file, c.line, "FromVector");
}

constexpr char const* kFieldShort = "FieldEntry::FromVector requires at least 4 bytes";
constexpr char const* kSeparatorShort = "SeparatorEntry::FromVector requires at least 2 bytes";
constexpr char const* kCharacterShort = "SeparatorCharacter::FromVector requires at least 1 byte";

INSTANTIATE_TEST_SUITE_P(
    Table, OverlongImages,
    ::testing::Values(
        // 31 field entries of 14 bytes each.
        OverlongCase{"FieldEntriesPastTheEnd", {0x14, 0xFF, 0x20, 0x10}, kFieldShort, "FieldEntry", 13},
        OverlongCase{"FieldEntrySizeZero", {0x14, 0x01, 0x20, 0x10}, kFieldShort, "FieldEntry", 13},
        OverlongCase{"FieldEntrySizeTwo", {0x14, 0x21, 0x20, 0x10}, kFieldShort, "FieldEntry", 13},
        // 31 separator entries of 14 bytes each.
        OverlongCase{"SeparatorEntriesPastTheEnd", {0x14, 0x40, 0xFF, 0x10}, kSeparatorShort, "SeparatorEntry", 14},
        OverlongCase{"SeparatorEntrySizeZero", {0x14, 0x40, 0x01, 0x10}, kSeparatorShort, "SeparatorEntry", 14},
        // 31 separators of 31 two-byte characters each: the characters run out.
        OverlongCase{"CharactersPastTheEnd",
                     {0x14, 0x40, 0x3F, 0x10, 0xDF, 0x00, 0xDF, 0x00, 0xDF, 0x00},
                     kCharacterShort, "SeparatorCharacter", 13}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(ExtendedConfigurationBoundsTest, OverlongCountsInMemoryStopAtThirtyOne)
{
    // Counts as a host may hand them in: every loop must stop at 31.
    auto config = EmptyConfig();
    config->Header.FieldEntryCount = 255;
    config->Header.SeparatorEntryCount = 255;
    for (auto& entry : config->SeparatorEntries) {
        entry.CharacterSize = 2;
        entry.VirtualCharacterCount = 255;
    }
    auto copy = std::make_unique<ExtendedConfiguration>(*config);

    Bytes const image = config->ToVector();
    ASSERT_EQ(image.size(), 128u);
    EXPECT_EQ(image[1], 0x5F);
    EXPECT_TRUE(*config == *copy);
    copy->SeparatorEntries[30].characters[30].USBKeyScanCode = 1;
    EXPECT_TRUE(*config != *copy);
    EXPECT_TRUE(config->SeparatorEntries[30] != copy->SeparatorEntries[30]);
}

// ---------------------------------------------------------------------------
// Seeded round trip over valid configurations.

ExtendedConfiguration RandomValidConfig(std::mt19937& rng)
{
    auto pick = [&rng](int min, int max) {
        return static_cast<uint8_t>(std::uniform_int_distribution<int>(min, max)(rng));
    };
    ExtendedConfiguration config{};
    // Entries beyond the counts hold noise: they are neither encoded nor compared.
    auto* raw = reinterpret_cast<uint8_t*>(&config);
    for (size_t i = 0; i < sizeof(config); ++i) {
        raw[i] = pick(0, 255);
    }
    config.Header = ValidHeader();
    config.Header.Version = pick(1, 15);
    config.AppData = {pick(0, 5), pick(0, 1), pick(0, 255)};

    // Everything must fit before the application data at byte 126.
    size_t budget = 126 - 4;
    size_t const fields = std::min<size_t>(pick(0, 31), budget / 4);
    budget -= fields * 4;
    config.Header.FieldEntryCount = static_cast<uint8_t>(fields);
    for (size_t i = 0; i < fields; ++i) {
        FieldEntry& e = config.FieldEntries[i];
        e = {pick(0, 1), pick(0, 3), pick(0, 31), pick(0, 1), pick(0, 1), pick(0, 1), pick(0, 1), pick(0, 1),
             pick(0, 1), pick(0, 1), pick(0, 255), pick(0, 255)};
    }
    size_t separators = 0;
    size_t offset = 0;
    size_t const wanted = pick(0, 31);
    while (separators < wanted && budget >= 2) {
        budget -= 2;
        SeparatorEntry& s = config.SeparatorEntries[separators];
        s.SeparatorValid = pick(0, 1);
        s.CharacterSize = pick(1, 2);
        size_t const chars = std::min<size_t>(pick(0, 31), budget / s.CharacterSize);
        budget -= chars * s.CharacterSize;
        s.VirtualCharacterCount = static_cast<uint8_t>(chars);
        s.ByteOffset = static_cast<uint8_t>(offset);
        offset += chars * s.CharacterSize;
        for (size_t j = 0; j < chars; ++j) {
            // A one-byte character has no second byte on the wire.
            s.characters[j] = {pick(0, 231), s.CharacterSize == 2 ? pick(0, 255) : uint8_t{0}};
        }
        ++separators;
    }
    config.Header.SeparatorEntryCount = static_cast<uint8_t>(separators);
    return config;
}

TEST(ExtendedConfigurationRoundTripTest, DecodeOfEncodeGivesTheSameRecord)
{
    std::mt19937 rng(20261218);
    for (int round = 0; round < 500; ++round) {
        auto config = std::make_unique<ExtendedConfiguration>(RandomValidConfig(rng));
        SCOPED_TRACE(round);
        config->Header.Validate();
        config->AppData.Validate();
        Bytes const image = config->ToVector();
        ASSERT_EQ(image.size(), 128u);
        auto decoded = std::make_unique<ExtendedConfiguration>(ExtendedConfiguration::FromVector(image));
        ASSERT_TRUE(*decoded == *config);
        ASSERT_EQ(decoded->ToVector(), image);
    }
}

// ---------------------------------------------------------------------------
// Validate: first failing rule in the fixed order.

struct ValidateCase {
    char const* label;
    std::function<void()> validate;
    std::string message; // empty when the record is valid
    char const* file;
    int line;
};

void PrintTo(ValidateCase const& c, std::ostream* os)
{
    *os << c.label;
}

class ValidateOrder : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateOrder, ThrowsTheFirstFailure)
{
    ValidateCase const& c = GetParam();
    if (c.message.empty()) {
        EXPECT_NO_THROW(c.validate());
        return;
    }
    ExpectFailure(c.validate, c.message, c.file, c.line,
                  std::string(c.file) == "OrvantaException" ? "ThrowExceptionForPropertyOutOfRange" : "Validate");
}

ValidateCase HeaderCase(char const* label, std::function<void(FieldSeparatorDataHeader&)> change,
                        std::string message = "", char const* file = nullptr, int line = 0)
{
    return {label,
            [change] {
                FieldSeparatorDataHeader header = ValidHeader(31, 31);
                change(header);
                header.Validate();
            },
            std::move(message), file, line};
}

ValidateCase FieldCase(char const* label, std::function<void(FieldEntry&)> change, std::string message = "",
                       char const* file = nullptr, int line = 0)
{
    return {label,
            [change] {
                FieldEntry entry = ExampleFieldEntry();
                change(entry);
                entry.Validate();
            },
            std::move(message), file, line};
}

ValidateCase SeparatorCase(char const* label, std::function<void(SeparatorEntry&)> change,
                           std::string message = "", char const* file = nullptr, int line = 0)
{
    return {label,
            [change] {
                SeparatorEntry entry = ExampleSeparator();
                change(entry);
                entry.Validate();
            },
            std::move(message), file, line};
}

ValidateCase ApplicationCase(char const* label, ApplicationData data, std::string message = "",
                             char const* file = nullptr, int line = 0)
{
    return {label, [data] { data.Validate(); }, std::move(message), file, line};
}

constexpr char const* kRange = "OrvantaException";
constexpr int kRangeLine = 47;

INSTANTIATE_TEST_SUITE_P(
    Header, ValidateOrder,
    ::testing::Values(
        HeaderCase("Valid", [](auto&) {}),
        HeaderCase(
            "VersionFirst", [](auto& h) { h.Version = 0, h.HeaderSize = 5, h.MaxStorageSize = 0; },
            "FieldSeparator Structure Version value must be greater than 0", "FieldSeparatorDataHeader", 52),
        HeaderCase(
            "HeaderSize", [](auto& h) { h.HeaderSize = 5, h.FieldEntrySize = 2; },
            "Header size value must be equal to 4", "FieldSeparatorDataHeader", 56),
        HeaderCase(
            "FieldEntrySize", [](auto& h) { h.FieldEntrySize = 6, h.SeparatorEntrySize = 4; },
            "Field entry size value must be equal to 4", "FieldSeparatorDataHeader", 60),
        HeaderCase(
            "SeparatorEntrySize", [](auto& h) { h.SeparatorEntrySize = 4, h.MaxStorageSize = 8; },
            "Separator entry size value must be equal to 2", "FieldSeparatorDataHeader", 64),
        HeaderCase(
            "MaxStorageSize", [](auto& h) { h.MaxStorageSize = 8, h.FieldEntryCount = 40; },
            "Max storage size value must be equal to 16", "FieldSeparatorDataHeader", 68),
        HeaderCase(
            "FieldEntryCount", [](auto& h) { h.FieldEntryCount = 32, h.SeparatorEntryCount = 32; },
            Range("FieldSeparatorDataHeader::FieldEntryCount", 0, 31), kRange, kRangeLine),
        HeaderCase(
            "SeparatorEntryCount", [](auto& h) { h.SeparatorEntryCount = 32; },
            Range("FieldSeparatorDataHeader::SeparatorEntryCount", 0, 31), kRange, kRangeLine)),
    [](auto const& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Field, ValidateOrder,
    ::testing::Values(
        FieldCase("Valid", [](auto&) {}),
        FieldCase("UncheckedBytes", [](auto& e) { e.LowBitFlag = 9, e.StartingBitPosition = 255, e.BitCountOfField = 255; }),
        FieldCase(
            "FieldValidFirst", [](auto& e) { e.FieldValid = 2, e.FixedFieldOutputLength = 32, e.ConversionType = 4; },
            Range("FieldEntry::FieldValid", 0, 1), kRange, kRangeLine),
        FieldCase(
            "FixedLength", [](auto& e) { e.FixedFieldOutputLength = 32, e.ReverseBits = 2; },
            Range("FieldEntry::FixedFieldOutputLength", 0, 31), kRange, kRangeLine),
        FieldCase(
            "ReverseBits", [](auto& e) { e.ReverseBits = 2, e.ReverseBytes = 2; },
            Range("FieldEntry::ReverseBits", 0, 1), kRange, kRangeLine),
        FieldCase(
            "ReverseBytes", [](auto& e) { e.ReverseBytes = 2, e.FiveBMS = 2; },
            Range("FieldEntry::ReverseBytes", 0, 1), kRange, kRangeLine),
        FieldCase(
            "FiveBMS", [](auto& e) { e.FiveBMS = 2, e.InvertBits = 2; }, Range("FieldEntry::FiveBMS", 0, 1), kRange,
            kRangeLine),
        FieldCase(
            "InvertBits", [](auto& e) { e.InvertBits = 2, e.ReverseAllBytes = 2; },
            Range("FieldEntry::InvertBits", 0, 1), kRange, kRangeLine),
        FieldCase(
            "ReverseAllBytes", [](auto& e) { e.ReverseAllBytes = 2, e.UseHash = 2; },
            Range("FieldEntry::ReverseAllBytes", 0, 1), kRange, kRangeLine),
        FieldCase(
            "UseHashBeforeConversion", [](auto& e) { e.UseHash = 2, e.ConversionType = 4; },
            Range("FieldEntry::UseHash", 0, 1), kRange, kRangeLine),
        FieldCase(
            "ConversionType", [](auto& e) { e.ConversionType = 4; }, "Invalid Conversion Type value was specified",
            "FieldEntry", 82),
        FieldCase("ConversionTypeMax", [](auto& e) { e.ConversionType = 3; })),
    [](auto const& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Separator, ValidateOrder,
    ::testing::Values(
        SeparatorCase("Valid", [](auto&) {}),
        SeparatorCase("ByteOffsetUnchecked", [](auto& e) { e.ByteOffset = 200; }),
        SeparatorCase(
            "SeparatorValidFirst", [](auto& e) { e.SeparatorValid = 2, e.CharacterSize = 0; },
            Range("SeparatorEntry::SeparatorValid", 0, 1), kRange, kRangeLine),
        SeparatorCase(
            "CharacterSizeZero", [](auto& e) { e.CharacterSize = 0, e.VirtualCharacterCount = 32; },
            Range("SeparatorEntry::CharacterSize", 1, 2), kRange, kRangeLine),
        SeparatorCase(
            "CharacterSizeThree", [](auto& e) { e.CharacterSize = 3; }, Range("SeparatorEntry::CharacterSize", 1, 2),
            kRange, kRangeLine),
        SeparatorCase(
            "CharacterCount", [](auto& e) { e.VirtualCharacterCount = 32; },
            Range("SeparatorEntry::VirtualCharacterCount", 0, 31), kRange, kRangeLine),
        SeparatorCase(
            "CharacterInUse", [](auto& e) { e.characters[2].USBKeyScanCode = 232; },
            Range("SeparatorCharacter::USBKeyScanCode", 0, 231), kRange, kRangeLine),
        SeparatorCase("CharacterBeyondCount", [](auto& e) { e.characters[3].USBKeyScanCode = 232; }),
        SeparatorCase("CharacterAtMax", [](auto& e) { e.characters[0].USBKeyScanCode = 231; })),
    [](auto const& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Application, ValidateOrder,
    ::testing::Values(ApplicationCase("Valid", {5, 1, 255}),
                      ApplicationCase("TypeFirst", {6, 2, 0}, "Invalid Field Definition Type value was specified",
                                      "ApplicationData", 45),
                      ApplicationCase("SecurityFlag", {0, 2, 0}, Range("ApplicationData::EnhanceSecurityFlag", 0, 1),
                                      kRange, kRangeLine)),
    [](auto const& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Equality.

TEST(ExtendedConfigurationEqualityTest, OnlyWhatIsInUseIsCompared)
{
    auto base = EmptyConfig();
    base->Header = ValidHeader(1, 1);
    base->FieldEntries[0] = ExampleFieldEntry();
    base->SeparatorEntries[0] = ExampleSeparator();

    struct Change {
        char const* label;
        std::function<void(ExtendedConfiguration&)> apply;
        bool stillEqual;
    };
    std::vector<Change> const changes = {
        {"field beyond count", [](auto& c) { c.FieldEntries[1].FieldValid = 1; }, true},
        {"separator beyond count", [](auto& c) { c.SeparatorEntries[1].ByteOffset = 9; }, true},
        {"character beyond count", [](auto& c) { c.SeparatorEntries[0].characters[3].USBKeyScanCode = 7; }, true},
        {"field in use", [](auto& c) { c.FieldEntries[0].LowBitFlag = 1; }, false},
        {"separator offset", [](auto& c) { c.SeparatorEntries[0].ByteOffset = 1; }, false},
        {"character in use", [](auto& c) { c.SeparatorEntries[0].characters[2].SecondByte = 1; }, false},
        {"header", [](auto& c) { c.Header.MaxStorageSize = 15; }, false},
        {"application data", [](auto& c) { c.AppData.MaxBitCount = 1; }, false},
    };
    for (Change const& change : changes) {
        auto changed = std::make_unique<ExtendedConfiguration>(*base);
        change.apply(*changed);
        EXPECT_EQ(*changed == *base, change.stillEqual) << change.label;
        EXPECT_EQ(*changed != *base, !change.stillEqual) << change.label;
    }
}

// ---------------------------------------------------------------------------
// Hash data.

TEST(HashDataTest, PartIsEmptyOnlyWhenAllSixteenBytesAreZero)
{
    VelCommon::HashData hash{};
    EXPECT_TRUE(VelCommon::IsHashEmpty(hash.FirstHashPart));
    EXPECT_TRUE(VelCommon::IsHashEmpty(hash.SecondHashPart));
    for (size_t i : {size_t{0}, size_t{7}, size_t{15}}) {
        VelCommon::HashData changed{};
        changed.SecondHashPart[i] = 0x01;
        EXPECT_FALSE(VelCommon::IsHashEmpty(changed.SecondHashPart)) << i;
        EXPECT_TRUE(VelCommon::IsHashEmpty(changed.FirstHashPart)) << i;
    }
}

} // namespace
