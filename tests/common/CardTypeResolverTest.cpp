#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CardType.h"
#include "OrvantaException.h"
#include "common/CardTypeResolver.h"

namespace {

using VelCommon::CardType;
using VelCommon::CardTypeResolver;
using VelCommon::CardTypeStruct;

using Names = std::multiset<std::string>;

Names EnumNames(std::vector<CardType> const& types)
{
    Names names;
    for (CardType const& type : types) {
        names.insert(type.GetEnumName());
    }
    return names;
}

// ---------------------------------------------------------------------------
// The catalogue as a whole.

TEST(CardTypeCatalogueTest, RowsCountOrderAndVersion)
{
    std::vector<CardType> const all = CardTypeResolver::GetAllCardTypes();
    ASSERT_EQ(all.size(), 122u);
    EXPECT_EQ(CardTypeResolver::GetCardTypeCount(), 122u);
    EXPECT_EQ(all.front().GetEnumName(), "OFF");
    EXPECT_EQ(all.front().GetName(), "--- OFF ---");
    EXPECT_EQ(all[61].GetName(), "ISO 15693  CSN");
    EXPECT_EQ(all[61].GetCode(), 0x7E21);
    EXPECT_EQ(all.back().GetEnumName(), "WAVELYNX_NFC_WALLET_PLUS_LEAF");
    EXPECT_EQ(all.back().GetCode(), 0x030F);

    EXPECT_EQ(CardTypeResolver::GetCardTypeTableVersion(), 0x0302);
    EXPECT_EQ(CardTypeResolver::GetCardTypeTableVersionText(), "02.03.00");
}

TEST(CardTypeCatalogueTest, KeysAreUniqueAndEveryRowIsFoundByThem)
{
    std::set<uint16_t> codes;
    std::set<std::string> names;
    std::set<std::string> enumNames;
    for (CardType const& type : CardTypeResolver::GetAllCardTypes()) {
        SCOPED_TRACE(type.GetEnumName());
        EXPECT_TRUE(codes.insert(type.GetCode()).second);
        std::string lower = type.GetName();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(names.insert(lower).second);
        EXPECT_TRUE(enumNames.insert(type.GetEnumName()).second);

        auto const byName = CardTypeResolver::FindCardTypeByName(type.GetName());
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(byName->GetEnumName(), type.GetEnumName());
        auto const byEnum = CardTypeResolver::FindCardTypeByEnumName(type.GetEnumName());
        ASSERT_TRUE(byEnum.has_value());
        EXPECT_EQ(byEnum->GetCode(), type.GetCode());
        auto const configured = CardTypeResolver::ResolveConfiguredCardType(type.GetCode());
        ASSERT_TRUE(configured.has_value());
        EXPECT_EQ(configured->GetEnumName(), type.GetEnumName());
    }
}

TEST(CardTypeCatalogueTest, TechnologyAndSecurityClassRules)
{
    std::set<std::string> const autoDetect = {"READ_ALL_HF", "READ_ALL_LF", "READ_ALL_LF_HF"};
    for (CardType const& type : CardTypeResolver::GetAllCardTypes()) {
        SCOPED_TRACE(type.GetEnumName());
        int const technology = type.GetTechnology();
        int const security = type.GetSecurityClass();
        if (type.GetEnumName() == "OFF") {
            EXPECT_EQ(technology, 0);
            EXPECT_EQ(security, 0);
            continue;
        }
        EXPECT_GE(technology, 1);
        EXPECT_LE(technology, 4);
        if (technology == 1) {
            EXPECT_EQ(security, 3);
        } else if (technology == 3 || autoDetect.count(type.GetEnumName()) != 0) {
            EXPECT_EQ(security, 2);
        } else {
            EXPECT_EQ(technology, 2);
            EXPECT_TRUE(security == 1 || security == 2);
        }
        EXPECT_EQ(technology == 4, type.GetEnumName() == "READ_ALL_LF_HF");
    }
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("READ_ALL_HF")->GetTechnology(), 2);
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("READ_ALL_LF")->GetTechnology(), 3);
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("MIFARE_CLASSIC_FILE")->GetSecurityClass(), 1);
}

TEST(CardTypeCatalogueTest, CompatibilityNotesFollowTheirPrefix)
{
    for (char const* enumName : {"AWID", "CARDAX", "CASI_RUSCO", "EM", "FARPOINTE_PSC1", "GPROXII_UID", "HID_PROX",
                                 "HITAG1S", "HITAG2", "IDTECK", "INDALA_ASP", "IOPROX", "KERI_UID", "NEXWATCH",
                                 "RADIOKEY", "READYKEY_UID"}) {
        std::string const name = CardTypeResolver::FindCardTypeByEnumName(enumName)->GetName();
        size_t const colon = name.find(" : ");
        ASSERT_NE(colon, std::string::npos) << enumName;
        EXPECT_GT(name.size(), colon + 3) << enumName;
        EXPECT_LE(name.size(), 127u) << enumName;
    }
}

// ---------------------------------------------------------------------------
// Resolution of reported and configured codes.

struct ResolveCase {
    uint16_t code;
    Names expected; // empty when the code is not tracked
};

void PrintTo(ResolveCase const& c, std::ostream* os)
{
    *os << "0x" << std::hex << c.code;
}

class ResolveSupported : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveSupported, GivesTheFamilyOrTheRowOrFails)
{
    ResolveCase const& c = GetParam();
    if (!c.expected.empty()) {
        EXPECT_EQ(EnumNames(CardTypeResolver::ResolveSupportedCardType(c.code)), c.expected);
        return;
    }
    char hex[8];
    std::snprintf(hex, sizeof(hex), "%X", c.code);
    try {
        CardTypeResolver::ResolveSupportedCardType(c.code);
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), std::string("Reader provided a card type '0x") + hex +
                                      "' that is not currently tracked. It may not exist, or it may be very new.");
        EXPECT_EQ(e.GetFile(), "CardTypeResolver");
        EXPECT_EQ(e.GetLine(), 370);
        EXPECT_EQ(e.GetFunction(), "ResolveSupportedCardType");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolveSupported,
    ::testing::Values(
        // Ambiguous: the whole family.
        ResolveCase{0xF702, {"NEXKEY", "NEXWATCH"}},
        // A variant-0 row that shares its family: the family, its own row included.
        ResolveCase{0x7F01, {"DESFIRE", "ITAG", "ISO14443A", "ADVANT", "MIFARE_CSN", "MIFARE_ULTRALIGHT_CSN"}},
        ResolveCase{0xEA02, {"KERI_PSC1", "PYRAMID_PSC1", "FARPOINTE_PSC1"}},
        ResolveCase{0xFB01, {"EM", "DIGITAG", "ROSSLARE"}},
        ResolveCase{0x7E01, {"ICODE", "MYD_CSN", "ISO15693", "ETAG", "TAGIT_CSN"}},
        // Only the row itself.
        ResolveCase{0xFB11, {"DIGITAG"}}, ResolveCase{0xFB02, {"EM_ALT"}}, ResolveCase{0x0000, {"OFF"}},
        ResolveCase{0x6F00, {"FIDO_ISO14443A"}}, ResolveCase{0x7F41, {"MIFARE_CSN"}},
        ResolveCase{0x0100, {"HID_ICLASS_ID"}},
        // Not tracked: unknown variants, and ambiguous codes with an empty family.
        ResolveCase{0x1234, {}}, ResolveCase{0x1200, {}}, ResolveCase{0x0030, {}}, ResolveCase{0x7F00, {}},
        ResolveCase{0x0300, {}}, ResolveCase{0xFFFF, {}}));

TEST(ResolveConfiguredTest, SingleTypeNoneOrAmbiguity)
{
    EXPECT_EQ(CardTypeResolver::ResolveConfiguredCardType(0x7F01)->GetEnumName(), "DESFIRE");
    EXPECT_EQ(CardTypeResolver::ResolveConfiguredCardType(0x0000)->GetEnumName(), "OFF");
    EXPECT_FALSE(CardTypeResolver::ResolveConfiguredCardType(0x1234).has_value());

    for (uint16_t code : {uint16_t{0xF702}, uint16_t{0x1200}}) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%X", code);
        try {
            CardTypeResolver::ResolveConfiguredCardType(code);
            ADD_FAILURE() << "expected a throw for " << hex;
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), std::string("Card type '0x") + hex +
                                          "' refers to multiple card types. Please reconfigure the reader with a "
                                          "valid, single card type.");
            EXPECT_EQ(e.GetFile(), "CardTypeResolver");
            EXPECT_EQ(e.GetLine(), 322);
            EXPECT_EQ(e.GetFunction(), "ResolveConfiguredCardType");
        }
    }
}

TEST(CardTypeFamilyTest, FamilyAndAmbiguity)
{
    Names const mifare = {"DESFIRE", "ITAG", "ISO14443A", "ADVANT", "MIFARE_CSN", "MIFARE_ULTRALIGHT_CSN"};
    EXPECT_EQ(EnumNames(CardTypeResolver::ListCardTypeFamily(0x7F41)), mifare);
    EXPECT_EQ(EnumNames(CardTypeResolver::ListCardTypeFamily(0x7FF1)), mifare);
    EXPECT_TRUE(CardTypeResolver::ListCardTypeFamily(0x1234).empty());

    EXPECT_TRUE(CardTypeResolver::IsAmbiguousCardType(0xF702));
    EXPECT_TRUE(CardTypeResolver::IsAmbiguousCardType(0x1200));
    EXPECT_FALSE(CardTypeResolver::IsAmbiguousCardType(0x0000));
    EXPECT_FALSE(CardTypeResolver::IsAmbiguousCardType(0x7F01));
    EXPECT_FALSE(CardTypeResolver::IsAmbiguousCardType(0x1234));
}

// ---------------------------------------------------------------------------
// Look-ups by name.

TEST(CardTypeLookupTest, NamesMatchInAnyCase)
{
    struct Lookup {
        char const* text;
        bool byEnumName;
        char const* expected; // nullptr when nothing matches
    };
    for (Lookup const& l : std::vector<Lookup>{
             {"hid prox uid", false, "HID_PROX_UID"},
             {"HID PROX UID", false, "HID_PROX_UID"},
             {"iso 15693  csn", false, "ISO15693"},
             {"iso 15693 csn", false, nullptr},
             {"--- off ---", false, "OFF"},
             {"DESFIRE", false, nullptr}, // an enum name is no display name
             {"desfire", true, "DESFIRE"},
             {"DesFire", true, "DESFIRE"},
             {"read_all_lf_hf", true, "READ_ALL_LF_HF"},
             {"HID Prox UID", true, nullptr},
             {"", true, nullptr},
         }) {
        SCOPED_TRACE(l.text);
        auto const found = l.byEnumName ? CardTypeResolver::FindCardTypeByEnumName(l.text)
                                        : CardTypeResolver::FindCardTypeByName(l.text);
        if (l.expected == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->GetEnumName(), l.expected);
        }
    }
}

// ---------------------------------------------------------------------------
// The fixed-size form.

TEST(CardTypeStructTest, TextsAreCutAndTerminated)
{
    CardType const type(0xF702, std::string(200, 'n'), std::string(100, 'e'), 2, 3);
    CardTypeStruct const record = type.ToCardTypeStruct();
    auto const* bytes = reinterpret_cast<uint8_t const*>(&record);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0xF7);
    EXPECT_EQ(std::string(record.name), std::string(127, 'n'));
    EXPECT_EQ(record.name[127], '\0');
    EXPECT_EQ(std::string(record.enumName), std::string(63, 'e'));
    EXPECT_EQ(record.enumName[63], '\0');
    EXPECT_EQ(bytes[194], 2);
    EXPECT_EQ(bytes[195], 3);
}

TEST(CardTypeStructTest, ShortTextsAreZeroFilled)
{
    CardTypeStruct const record = CardTypeResolver::FindCardTypeByEnumName("EM")->ToCardTypeStruct();
    std::string const name = record.name;
    EXPECT_EQ(name.rfind("EM 410x : ", 0), 0u);
    for (size_t i = name.size(); i < sizeof(record.name); ++i) {
        EXPECT_EQ(record.name[i], '\0') << i;
    }
    for (size_t i = 2; i < sizeof(record.enumName); ++i) {
        EXPECT_EQ(record.enumName[i], '\0') << i;
    }

    CardType const back(record);
    EXPECT_EQ(back.GetCode(), 0xFB01);
    EXPECT_EQ(back.GetName(), name);
    EXPECT_EQ(back.GetEnumName(), "EM");
    EXPECT_EQ(back.GetTechnology(), 3);
    EXPECT_EQ(back.GetSecurityClass(), 2);
}

TEST(CardTypeStructTest, UnterminatedTextsAreReadOnlyToTheirArraysEnd)
{
    // On the heap and exactly its own size, so a read past it shows under the
    // address sanitizer.
    auto record = std::make_unique<CardTypeStruct>();
    std::memset(record.get(), 'x', sizeof(CardTypeStruct));
    CardType const type(*record);
    EXPECT_EQ(type.GetName(), std::string(128, 'x'));
    EXPECT_EQ(type.GetEnumName(), std::string(64, 'x'));
}

// ---------------------------------------------------------------------------
// First use from several threads at once. Each test runs in a process of its
// own, so this is the catalogue's first use there.

TEST(CardTypeConcurrencyTest, ConcurrentFirstUseBuildsOneCatalogue)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<size_t> counts(kThreads);
    std::vector<Names> families(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            if (i % 2 == 0) {
                families[i] = EnumNames(CardTypeResolver::ResolveSupportedCardType(0x7F01));
                counts[i] = CardTypeResolver::GetAllCardTypes().size();
            } else {
                counts[i] = CardTypeResolver::GetCardTypeCount();
                families[i] = EnumNames(CardTypeResolver::ListCardTypeFamily(0x7F01));
            }
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(counts[i], 122u) << i;
        EXPECT_EQ(families[i].size(), 6u) << i;
        EXPECT_EQ(families[i], families[0]) << i;
    }
}

} // namespace
