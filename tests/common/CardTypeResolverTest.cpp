/*
 * Checks the card type catalogue, the rules for resolving codes, the look-ups by name and the
 * fixed-size record. The catalogue is compared row by row with a table kept here and also through
 * counts, groups and rules, so one mistaken edit is likely to show in more than one test.
 * Resolution is tested for single rows, for families of related codes and for codes that must
 * throw, with the full message and reported place. The last test starts child programs, because
 * first use can happen only once per process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CardType.h"
#include "ChildProcess.h"
#include "OrvantaException.h"
#include "common/CardTypeResolver.h"

namespace {

using VelCommon::CardType;
using VelCommon::CardTypeResolver;
using VelCommon::CardTypeStruct;

using Names = std::multiset<std::string>;

// Collects names into a multiset, so comparisons ignore the order in which the resolver returns
// rows but still notice a row returned twice.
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
    // Stops the test on a wrong count, since fixed positions are read below. The number 122 also
    // appears in the child program's expected output further down, so a new row means changing
    // both.
    ASSERT_EQ(all.size(), 122u);
    EXPECT_EQ(CardTypeResolver::GetCardTypeCount(), 122u);
    EXPECT_EQ(all.front().GetEnumName(), "OFF");
    EXPECT_EQ(all.front().GetName(), "--- OFF ---");
    // The two blanks belong to the stored name; a look-up with a single blank finds nothing, as
    // the look-up test shows.
    EXPECT_EQ(all[61].GetName(), "ISO 15693  CSN");
    EXPECT_EQ(all[61].GetCode(), 0x7E21);
    EXPECT_EQ(all.back().GetEnumName(), "WAVELYNX_NFC_WALLET_PLUS_LEAF");
    EXPECT_EQ(all.back().GetCode(), 0x030F);

    EXPECT_EQ(CardTypeResolver::GetCardTypeTableVersion(), 0x0302);
    // The text puts the low byte of the version first: 0x0302 gives 02, then 03, and a closing 00.
    EXPECT_EQ(CardTypeResolver::GetCardTypeTableVersionText(), "02.03.00");
}

TEST(CardTypeCatalogueTest, KeysAreUniqueAndEveryRowIsFoundByThem)
{
    std::set<uint16_t> codes;
    std::set<std::string> names;
    std::set<std::string> enumNames;
    for (CardType const& type : CardTypeResolver::GetAllCardTypes()) {
        SCOPED_TRACE(type.GetEnumName());
        // Inserting into a set reports false for a value already present, so a duplicate fails at
        // the second row that uses it.
        EXPECT_TRUE(codes.insert(type.GetCode()).second);
        // Look-up by display name ignores case, so two names differing only in case would hide one
        // another. Lower-casing first makes such a pair count as a duplicate.
        std::string lower = type.GetName();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(names.insert(lower).second);
        EXPECT_TRUE(enumNames.insert(type.GetEnumName()).second);

        // Each key of the row has to lead back to that same row. If an earlier row matched as
        // well, the look-up would return the wrong one and the comparison would fail.
        auto const byName = CardTypeResolver::FindCardTypeByName(type.GetName());
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(byName->GetEnumName(), type.GetEnumName());
        auto const byEnum = CardTypeResolver::FindCardTypeByEnumName(type.GetEnumName());
        ASSERT_TRUE(byEnum.has_value());
        EXPECT_EQ(byEnum->GetCode(), type.GetCode());
        // A row's own code must resolve to that row alone, even where it shares a family: 0x7F01
        // gives DESFIRE and not the six types of its family.
        auto const configured = CardTypeResolver::ResolveConfiguredCardType(type.GetCode());
        ASSERT_TRUE(configured.has_value());
        EXPECT_EQ(configured->GetEnumName(), type.GetEnumName());
    }
}

TEST(CardTypeCatalogueTest, TechnologyAndSecurityClassRules)
{
    // These rows have security class 2 whatever their technology, which differs among the three:
    // 2, 3 and 4. They are therefore tested for by name in the rules below.
    std::set<std::string> const autoDetect = {"READ_ALL_HF", "READ_ALL_LF", "READ_ALL_LF_HF"};
    for (CardType const& type : CardTypeResolver::GetAllCardTypes()) {
        SCOPED_TRACE(type.GetEnumName());
        int const technology = type.GetTechnology();
        int const security = type.GetSecurityClass();
        if (type.GetEnumName() == "OFF") {
            EXPECT_EQ(technology, 0);
            EXPECT_EQ(security, 0);
            // OFF is the one row with technology 0 and class 0, so it must leave the loop before
            // the range check from 1 to 4.
            continue;
        }
        EXPECT_GE(technology, 1);
        EXPECT_LE(technology, 4);
        // Technology 1 goes with class 3, and technology 3 with class 2. Only technology 2 allows
        // a choice, class 1 or 2, so the last branch also insists that nothing but technology 2
        // gets there.
        if (technology == 1) {
            EXPECT_EQ(security, 3);
        } else if (technology == 3 || autoDetect.count(type.GetEnumName()) != 0) {
            EXPECT_EQ(security, 2);
        } else {
            EXPECT_EQ(technology, 2);
            EXPECT_TRUE(security == 1 || security == 2);
        }
        // Comparing the two conditions tests both directions: the combined row must have
        // technology 4, and no other row may have it.
        EXPECT_EQ(technology == 4, type.GetEnumName() == "READ_ALL_LF_HF");
    }
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("READ_ALL_HF")->GetTechnology(), 2);
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("READ_ALL_LF")->GetTechnology(), 3);
    EXPECT_EQ(CardTypeResolver::FindCardTypeByEnumName("MIFARE_CLASSIC_FILE")->GetSecurityClass(), 1);
}

// The row-by-row table below is a second copy of the catalogue; these groups
// are read off the rows another way (by technology and security class), so a
// row copied wrongly into both still shows here.
TEST(CardTypeCatalogueTest, GroupsByTechnologyAndSecurityClass)
{
    // Keyed by technology first and security class second. The expected groups add up to the whole
    // catalogue: 1 + 9 + 13 + 1 + 43 + 55 = 122.
    std::map<std::pair<int, int>, Names> groups;
    for (CardType const& type : CardTypeResolver::GetAllCardTypes()) {
        groups[{type.GetTechnology(), type.GetSecurityClass()}].insert(type.GetEnumName());
    }
    EXPECT_EQ((groups[{0, 0}]), (Names{"OFF"}));
    EXPECT_EQ((groups[{1, 3}]), (Names{"BLE_BEACON", "HID_MOBILE_ACCESS", "LEGIC_NEON_BLE", "MOBILE_CREDENTIAL",
                                       "ORANGE_PACKID", "PSIA_PKOC", "SAFETRUST", "SCAN_BLE", "WAVELYNX_MYPASS_BLE"}));
    EXPECT_EQ((groups[{2, 1}]),
              (Names{"ALLEGION_HCE", "ECP2_0", "FELICA", "HID_ICLASS_ID", "HID_SEOS", "LEGIC_NEON", "LEGIC_STAMP",
                     "MIFARE_2GO", "MIFARE_CLASSIC_FILE", "MIFARE_DESFIRE_FILE", "MIFARE_PLUS_FILE",
                     "MIFARE_ULTRALIGHT_FILE", "WAVELYNX_NFC_WALLET"}));
    EXPECT_EQ((groups[{4, 2}]), (Names{"READ_ALL_LF_HF"}));
    // The two large groups are checked by size and one known member each; their full contents are
    // covered by the row table.
    EXPECT_EQ((groups[{2, 2}]).size(), 43u);
    EXPECT_EQ((groups[{3, 2}]).size(), 55u);
    EXPECT_EQ((groups[{2, 2}]).count("READ_ALL_HF"), 1u);
    EXPECT_EQ((groups[{3, 2}]).count("READ_ALL_LF"), 1u);
    // Reading a missing key with the index operator adds an empty group, and six different keys
    // have been read by now. A size of 6 therefore proves that no row fell into a further
    // combination.
    EXPECT_EQ(groups.size(), 6u);
}

TEST(CardTypeCatalogueTest, CompatibilityNotesFollowTheirPrefix)
{
    // The same rows are marked as having a note in the table below, so both places have to be kept
    // in step. Other names contain the separator too, such as that of IOPROX_ALT, but the table
    // gives those in full.
    for (char const* enumName : {"AWID", "CARDAX", "CASI_RUSCO", "EM", "FARPOINTE_PSC1", "GPROXII_UID", "HID_PROX",
                                 "HITAG1S", "HITAG2", "IDTECK", "INDALA_ASP", "IOPROX", "KERI_UID", "NEXWATCH",
                                 "RADIOKEY", "READYKEY_UID"}) {
        std::string const name = CardTypeResolver::FindCardTypeByEnumName(enumName)->GetName();
        size_t const colon = name.find(" : ");
        ASSERT_NE(colon, std::string::npos) << enumName;
        // The separator is three characters long, so a name that is longer than its position plus
        // 3 has some text after it.
        EXPECT_GT(name.size(), colon + 3) << enumName;
        // The fixed-size record holds 128 bytes for the name, one of them for the terminator; a
        // longer name would be cut there.
        EXPECT_LE(name.size(), 127u) << enumName;
    }
}

// Every row as the catalogue lists it, in order. A row with a compatibility
// note is given by the text its display name starts with.
struct ExpectedRow {
    uint16_t code;
    char const* enumName;
    char const* name;
    // When true, the name is only a prefix: the row must start with it and carry at least one more
    // character. When false, the whole name must be equal.
    bool hasNote;
    int technology;
    int securityClass;
};

// Rows are matched by position, so a new catalogue row has to be entered at the same place here.
// An entry inserted elsewhere makes every row between the two places fail.
ExpectedRow const kExpectedRows[] = {
    {0x0000, "OFF", "--- OFF ---", false, 0, 0},
    {0x0206, "ALLEGION_HCE", "Allegion HCE", false, 2, 1},
    {0x6F06, "READ_ALL_HF", "AutoDetect HF Non-Secure Credentials", false, 2, 2},
    {0x6F05, "READ_ALL_LF_HF", "AutoDetect HF/LF Non-Secure Credentials", false, 4, 2},
    {0xDE01, "READ_ALL_LF", "AutoDetect LF Non-Secure Credentials", false, 3, 2},
    {0xFA02, "AWID", "Awid : ", true, 3, 2},
    {0x8201, "BLE_BEACON", "BLE Beacon", false, 1, 3},
    {0xF602, "CARDAX", "Cardax UID : ", true, 3, 2},
    {0xFC02, "CASI_RUSCO", "CASI-RUSCO (GE Security, UTC) : ", true, 3, 2},
    {0xE912, "CDVI", "CDVI", false, 3, 2},
    {0x7A01, "CEPAS", "CEPAS", false, 2, 2},
    {0xDF01, "COTAG", "Cotag", false, 3, 2},
    {0xF401, "DEISTER_UID", "Deister UID", false, 3, 2},
    {0x7F01, "DESFIRE", "DESFire CSN (Oyster, NFC 4)", false, 2, 2},
    {0xFB11, "DIGITAG", "DIGITAG", false, 3, 2},
    {0xF101, "DIMPNA_UID", "Dimpna UID", false, 3, 2},
    {0x030D, "ECP2_0", "ECP 2.0", false, 2, 1},
    {0xFB01, "EM", "EM 410x : ", true, 3, 2},
    {0xFB02, "EM_ALT", "EM 410x Alternate", false, 3, 2},
    {0xFB03, "EM_CHECKSUM", "EM 410x with Checksum", false, 3, 2},
    {0x7E31, "ETAG", "etag CSN (Secura Key)", false, 2, 2},
    {0xEA22, "FARPOINTE_PSC1", "Farpointe Data (Pyramid) PSC-1 26 Bit : ", true, 3, 2},
    {0xEA21, "FARPOINTE_UID", "Farpointe Data (Pyramid) UID", false, 3, 2},
    {0x7C02, "FELICA", "FeliCa (NFC 3)", false, 2, 1},
    {0x0702, "FELICA_DATA_LITE", "FeliCa Data (Lite)", false, 2, 2},
    {0x0701, "FELICA_DATA_STD", "FeliCa Data (Standard)", false, 2, 2},
    {0x7701, "FICAM", "FICAM", false, 2, 2},
    {0x6F00, "FIDO_ISO14443A", "FIDO2/U2F", false, 2, 2},
    {0xF504, "GPROXII_ID", "GProx-II ID", false, 3, 2},
    {0xF502, "GPROXII_UID", "GProx-II UID : ", true, 3, 2},
    {0xF503, "GPROXII_UID_ALT", "Gproxii Uid Alt", false, 3, 2},
    {0x0105, "HID_CONFIG", "Hid Config", false, 2, 2},
    {0x7D01, "HID_ICLASS_CSN", "HID iCLASS CSN", false, 2, 2},
    {0x0100, "HID_ICLASS_ID", "HID iCLASS ID (iClass SE)", false, 2, 1},
    {0x8501, "HID_MOBILE_ACCESS", "HID Mobile Access", false, 1, 3},
    {0xEF04, "HID_PROX", "HID Prox : ", true, 3, 2},
    {0xEF01, "HID_PROX_UID", "HID Prox UID", false, 3, 2},
    {0xEF05, "HID_PROX_UID_ALT", "Hid Prox Uid Alt", false, 3, 2},
    {0x0101, "HID_SEOS", "HID SEOS", false, 2, 1},
    {0xF302, "HITAG1S", "HiTag 1 & S : ", true, 3, 2},
    {0xF304, "HITAG1S_ALT", "HiTag 1 & S Alternate", false, 3, 2},
    {0xF201, "HITAG2", "HiTag 2 : ", true, 3, 2},
    {0xF204, "HITAG2_ALT", "HiTag 2 Alternate", false, 3, 2},
    {0xF205, "HITAG2_ATS8600", "HiTag 2 ATS8600", false, 3, 2},
    {0xF206, "HITAG2_DOWNLOADER", "HiTag 2 Downloader", false, 3, 2},
    {0x7E01, "ICODE", "I-Code CSN (Philips, NXP)", false, 2, 2},
    {0x7F11, "ITAG", "I-tag CSN (IBM)", false, 2, 2},
    {0xE401, "IDTECK", "ID Teck : ", true, 3, 2},
    {0xE402, "IDTECK_ALT", "ID Teck Alternate", false, 3, 2},
    {0xE403, "IDTECK_LEGACY_PLUS", "ID Teck Legacy Plus", false, 3, 2},
    {0xFD02, "INDALA_ASP", "Indala ASP 26 bit (Motorola) : ", true, 3, 2},
    {0xFD04, "INDALA_ASP_CUSTOM", "Indala ASP Custom : Please contact Orvanta sales", false, 3, 2},
    {0xFD01, "INDALA_ASP_UID", "Indala ASP UID (Motorola)", false, 3, 2},
    {0xED05, "INDALA_ASP_PLUS_CUSTOM", "Indala ASP+ Custom : Please contact Orvanta sales", false, 3, 2},
    {0xED02, "INDALA_ASP_PLUS_UID", "Indala ASP+ UID (Motorola)", false, 3, 2},
    {0xFD05, "INDALA_ECR", "Indala ECR Custom : Please contact Orvanta sales", false, 3, 2},
    {0xF903, "IOPROX_ALT", "ioProx (Kantech) : Alternate", false, 3, 2},
    {0xF902, "IOPROX", "ioProx (Kantech) : ", true, 3, 2},
    {0x7F21, "ISO14443A", "ISO 14443A CSN", false, 2, 2},
    {0x7B01, "ISO14443B", "ISO 14443B CSN", false, 2, 2},
    {0x7B02, "ISO14443B_SRX_CSN", "ISO 14443B SRX CSN", false, 2, 2},
    {0x7E21, "ISO15693", "ISO 15693  CSN", false, 2, 2},
    {0xFA03, "ISONAS", "Isonas", false, 3, 2},
    {0xEA01, "KERI_NXT_UID", "Keri NXT UID", false, 3, 2},
    {0xEA02, "KERI_PSC1", "Keri PSC-1 26 Bit", false, 3, 2},
    {0xF802, "KERI_UID", "Keri UID : ", true, 3, 2},
    {0xF801, "KERI_UID_ALT", "Keri Uid Alt", false, 3, 2},
    {0x7F31, "ADVANT", "LEGIC advant (14443a) CSN", false, 2, 2},
    {0x0801, "LEGIC_NEON", "LEGIC Neon", false, 2, 1},
    {0x0802, "LEGIC_NEON_BLE", "LEGIC Neon BLE", false, 1, 3},
    {0x6F04, "LEGIC_NONCONFIG", "Legic Nonconfig", false, 2, 2},
    {0x7901, "LEGIC_STD_PRIME", "LEGIC RF standard (prime) CSN", false, 2, 2},
    {0x7803, "LEGIC_STAMP", "LEGIC Stamp", false, 2, 1},
    {0x030E, "MIFARE_2GO", "MIFARE 2GO", false, 2, 1},
    {0x7F09, "MIFARE_32_ATS8600", "MIFARE 32 ATS8600", false, 2, 2},
    {0x7F06, "MIFARE_32_DOWNLOADER", "MIFARE 32 Downloader", false, 2, 2},
    {0x7F0A, "MIFARE_48_ATS8600", "MIFARE 48 ATS8600", false, 2, 2},
    {0x7F07, "MIFARE_48_DOWNLOADER", "MIFARE 48 Downloader", false, 2, 2},
    {0x7F0B, "MIFARE_56_ATS8600", "MIFARE 56 ATS8600", false, 2, 2},
    {0x7F08, "MIFARE_56_DOWNLOADER", "MIFARE 56 Downloader", false, 2, 2},
    {0x0301, "MIFARE_CLASSIC_FILE", "MIFARE Classic Secure File Data", false, 2, 1},
    {0x030B, "MIFARE_CLASSIC_1K", "MIFARE Classic Transact 1K5", false, 2, 2},
    {0x030C, "MIFARE_CLASSIC_4K", "MIFARE Classic Transact 4K5", false, 2, 2},
    {0x0205, "MIFARE_CONFIG", "Mifare Config", false, 2, 2},
    {0x7F41, "MIFARE_CSN", "MIFARE CSN (Philips, NXP)", false, 2, 2},
    {0x0202, "MIFARE_EV1_CSN_SECURE_NES", "MIFARE DESFire CSN + Secure File", false, 2, 2},
    {0x0201, "MIFARE_DESFIRE_FILE", "MIFARE DESFire Secure File Data", false, 2, 1},
    {0x0203, "MIFARE_EV1_SECURE_FILE", "Mifare Ev1 Secure File", false, 2, 2},
    {0x0601, "MIFARE_PLUS_FILE", "MIFARE Plus Secure File Data", false, 2, 1},
    {0x030A, "TRANSACT", "MIFARE Transact", false, 2, 2},
    {0x7F51, "MIFARE_ULTRALIGHT_CSN", "MIFARE Ultralight CSN (Philips, NXP, NFC 2)", false, 2, 2},
    {0x0501, "MIFARE_ULTRALIGHT_FILE", "MIFARE Ultralight Secure File Data", false, 2, 1},
    {0x8101, "MOBILE_CREDENTIAL", "Mobile Credential", false, 1, 3},
    {0x7E11, "MYD_CSN", "my-d CSN (Infineon)", false, 2, 2},
    {0xE301, "NEDAP", "Nedap", false, 3, 2},
    {0xF722, "NEXKEY", "NexKey, Quadrakey, KeyMate, 2Smart Key (Honeywell)", false, 3, 2},
    {0xF712, "NEXWATCH", "Nexwatch (Honeywell) : ", true, 3, 2},
    {0x8001, "ORANGE_PACKID", "Orange Pack ID", false, 1, 3},
    {0xE902, "PARADOX", "Paradox", false, 3, 2},
    {0x7703, "PIV_UCHI_IMP", "Piv Uchi Imp", false, 2, 2},
    {0x7702, "PIV_UCHI", "PIV-Unique Card Holder Identifier", false, 2, 2},
    {0xE922, "POSTECH", "Postech", false, 3, 2},
    {0x8601, "PSIA_PKOC", "PSIA PKOC (BLE)", false, 1, 3},
    {0xEA12, "PYRAMID_PSC1", "Pyramid (Farpointe Data) PSC-1 26 Bit", false, 3, 2},
    {0xEA11, "PYRAMID_UID", "Pyramid (Farpointe Data) UID", false, 3, 2},
    {0xEB02, "RADIOKEY", "Radio Key (Secura Key -02) RKCx-02 : ", true, 3, 2},
    {0x6F01, "KTX_900X_EQUIVALENT", "KTX-900x Equivalent", false, 2, 2},
    {0x6F02, "KTX_900X_PLUS4", "KTX-900x Expanded CSN", false, 2, 2},
    {0x6F03, "KTX_900X_EXPANDED_LEGIC", "KTX-900x Expanded for LEGIC", false, 2, 2},
    {0xF004, "READYKEY_UID", "ReadyKey Pro UID : ", true, 3, 2},
    {0xFB21, "ROSSLARE", "Rosslare", false, 3, 2},
    {0xF612, "RUSSWIN_UID", "Russwin UID", false, 3, 2},
    {0x8401, "SAFETRUST", "Safetrust", false, 1, 3},
    {0x8301, "SCAN_BLE", "Scan Ble", false, 1, 3},
    {0xEC01, "SECURAKEY01", "Secura Key -01 RKCx-01", false, 3, 2},
    {0x7E41, "TAGIT_CSN", "Tag-It CSN (Texas Instruments)", false, 2, 2},
    {0x7801, "TCOS", "TCOS", false, 2, 2},
    {0x7F02, "TOPAZ_CSN", "Topaz CSN (NFC 1)", false, 2, 2},
    {0xFC03, "URMET", "Urmet", false, 3, 2},
    {0x8701, "WAVELYNX_MYPASS_BLE", "Wavelynx MyPass ID (BLE)", false, 1, 3},
    {0x0309, "WAVELYNX_NFC_WALLET", "Wavelynx NFC Wallet", false, 2, 1},
    {0x030F, "WAVELYNX_NFC_WALLET_PLUS_LEAF", "Wavelynx NFC Wallet + LEAF", false, 2, 2},

};

TEST(CardTypeCatalogueTest, EveryRowFieldByFieldInOrder)
{
    std::vector<CardType> const all = CardTypeResolver::GetAllCardTypes();
    // Both lists are indexed together below, so differing lengths must end the test before the
    // loop can run past the shorter one.
    ASSERT_EQ(all.size(), std::size(kExpectedRows));
    for (size_t i = 0; i < all.size(); ++i) {
        ExpectedRow const& expected = kExpectedRows[i];
        CardType const& row = all[i];
        SCOPED_TRACE(expected.enumName);
        EXPECT_EQ(row.GetCode(), expected.code) << "row " << i;
        EXPECT_EQ(row.GetEnumName(), expected.enumName) << "row " << i;
        if (expected.hasNote) {
            std::string const prefix = expected.name;
            // Compares just the first characters of the name with the prefix; the next check then
            // makes sure that a note really follows.
            EXPECT_EQ(row.GetName().compare(0, prefix.size(), prefix), 0) << "row " << i;
            EXPECT_GT(row.GetName().size(), prefix.size()) << "row " << i;
        } else {
            EXPECT_EQ(row.GetName(), expected.name) << "row " << i;
        }
        EXPECT_EQ(row.GetTechnology(), expected.technology) << "row " << i;
        EXPECT_EQ(row.GetSecurityClass(), expected.securityClass) << "row " << i;
    }
}

// ---------------------------------------------------------------------------
// Resolution of reported and configured codes.

struct ResolveCase {
    // The code handed to the resolver; it need not belong to a row, as 0xF702 shows.
    uint16_t code;
    Names expected; // empty when the code is not tracked
};

// The test framework calls this to print a parameter, so a failing case is shown by its code in
// hexadecimal.
void PrintTo(ResolveCase const& c, std::ostream* os)
{
    *os << "0x" << std::hex << c.code;
}

class ResolveSupported : public ::testing::TestWithParam<ResolveCase> {};

// An empty expectation means that the resolver must throw. Otherwise the returned rows are
// compared without regard to order, and the test ends before the exception part.
TEST_P(ResolveSupported, GivesTheFamilyOrTheRowOrFails)
{
    ResolveCase const& c = GetParam();
    if (!c.expected.empty()) {
        EXPECT_EQ(EnumNames(CardTypeResolver::ResolveSupportedCardType(c.code)), c.expected);
        return;
    }
    // A 16-bit code needs at most four digits and the terminator, so eight bytes are enough.
    char hex[8];
    std::snprintf(hex, sizeof(hex), "%X", c.code);
    try {
        CardTypeResolver::ResolveSupportedCardType(c.code);
        FAIL() << "expected a throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), std::string("Reader provided a card type '0x") + hex +
                                      "' that is not currently tracked. It may not exist, or it may be very new.");
        EXPECT_EQ(e.GetFile(), "CardTypeResolver");
        // The reported file, line and function are compared exactly, so a change to the values the
        // resolver passes on has to be repeated here.
        EXPECT_EQ(e.GetLine(), 370);
        EXPECT_EQ(e.GetFunction(), "ResolveSupportedCardType");
    }
}

// The third hex digit is the variant, and codes that agree in the other three form a family.
// 0xF702 is no row itself, but NEXWATCH (0xF712) and NEXKEY (0xF722) differ from it only in that
// digit, so both are returned. A row with variant 0 also stands for its family, as 0x7F01 does,
// while 0xFB11 has variant 1 and gives only itself. 0xFB02 has variant 0 but no relatives, so it
// too comes back alone. 0x1200 has variant 0 and neither a row nor relatives, hence the throw.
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

// The messages in full, with the code as they spell it: upper case, no
// leading zeros.
TEST(ResolveMessagesTest, CodesAreSpelledInUpperCaseHexWithoutLeadingZeros)
{
    struct Case {
        uint16_t code;
        // Selects the resolver: true for the one that wants a single configured type, false for
        // the one that resolves codes reported by a reader.
        bool configured;
        char const* message;
    };
    for (Case const& c : std::vector<Case>{
             {0x0030, false,
              "Reader provided a card type '0x30' that is not currently tracked. It may not exist, or it may be very "
              "new."},
             {0x1234, false,
              "Reader provided a card type '0x1234' that is not currently tracked. It may not exist, or it may be "
              "very new."},
             {0xFFFF, false,
              "Reader provided a card type '0xFFFF' that is not currently tracked. It may not exist, or it may be "
              "very new."},
             {0xF702, true,
              "Card type '0xF702' refers to multiple card types. Please reconfigure the reader with a valid, single "
              "card type."},
             {0x0300, true,
              "Card type '0x300' refers to multiple card types. Please reconfigure the reader with a valid, single "
              "card type."},
         }) {
        SCOPED_TRACE(c.message);
        try {
            if (c.configured) {
                CardTypeResolver::ResolveConfiguredCardType(c.code);
            } else {
                CardTypeResolver::ResolveSupportedCardType(c.code);
            }
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "expected a throw";
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
}

TEST(ResolveConfiguredTest, SingleTypeNoneOrAmbiguity)
{
    // A row's own code wins over its family here, in contrast to the resolver for reported codes,
    // which returns all six types for 0x7F01.
    EXPECT_EQ(CardTypeResolver::ResolveConfiguredCardType(0x7F01)->GetEnumName(), "DESFIRE");
    EXPECT_EQ(CardTypeResolver::ResolveConfiguredCardType(0x0000)->GetEnumName(), "OFF");
    // An unknown code whose variant digit is not 0 gives an empty result instead of a throw; the
    // resolver for reported codes throws for the same value.
    EXPECT_FALSE(CardTypeResolver::ResolveConfiguredCardType(0x1234).has_value());

    // Variant 0 without a row of its own counts as ambiguous. This holds for 0xF702, which has two
    // relatives, and equally for 0x1200, which has none, although the message speaks of multiple
    // types.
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
            // This place differs from the one reported for untracked codes, so the two failures
            // can be told apart by line and function as well as by message.
            EXPECT_EQ(e.GetLine(), 322);
            EXPECT_EQ(e.GetFunction(), "ResolveConfiguredCardType");
        }
    }
}

TEST(CardTypeFamilyTest, FamilyAndAmbiguity)
{
    Names const mifare = {"DESFIRE", "ITAG", "ISO14443A", "ADVANT", "MIFARE_CSN", "MIFARE_ULTRALIGHT_CSN"};
    EXPECT_EQ(EnumNames(CardTypeResolver::ListCardTypeFamily(0x7F41)), mifare);
    // The code needs no row of its own: 0x7FF1 matches the family because its variant digit F is
    // ignored. The queried variant makes no difference to the result.
    EXPECT_EQ(EnumNames(CardTypeResolver::ListCardTypeFamily(0x7FF1)), mifare);
    EXPECT_TRUE(CardTypeResolver::ListCardTypeFamily(0x1234).empty());

    EXPECT_TRUE(CardTypeResolver::IsAmbiguousCardType(0xF702));
    // Ambiguity depends on two things only: the variant digit is 0 and no row has that exact code.
    // 0x1200 meets both; 0x0000 and 0x7F01 are rows, and 0x1234 has variant 3.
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
        // Chooses the key to search by. The two are kept apart: an enum name is not found among
        // display names, nor a display name among enum names.
        bool byEnumName;
        char const* expected; // nullptr when nothing matches
    };
    // Letter case is the only difference that is forgiven. Blanks count exactly, so one blank in
    // place of two misses, and a blank does not match the underscore of an enum name. An empty
    // enum name finds nothing.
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
            // The value is read on the next line, so an empty result has to end the test here.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->GetEnumName(), l.expected);
        }
    }
}

// ---------------------------------------------------------------------------
// The fixed-size form.

TEST(CardTypeStructTest, TextsAreCutAndTerminated)
{
    // Both texts are longer than their arrays: 200 characters are cut to 127 and 100 to 63, which
    // leaves one byte each for the terminator.
    CardType const type(0xF702, std::string(200, 'n'), std::string(100, 'e'), 2, 3);
    CardTypeStruct const record = type.ToCardTypeStruct();
    // Looking at raw bytes pins the layout as well as the values. The code takes bytes 0 and 1,
    // low byte first, the name 2 to 129 and the enum name 130 to 193. Technology and security
    // class follow at 194 and 195, so padding or reordered fields would fail here.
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
    // Starts at the terminator and runs to the end of the array, so leftover bytes behind the text
    // would be noticed.
    for (size_t i = name.size(); i < sizeof(record.name); ++i) {
        EXPECT_EQ(record.name[i], '\0') << i;
    }
    // EM takes up two bytes, so everything from index 2 on must be zero.
    for (size_t i = 2; i < sizeof(record.enumName); ++i) {
        EXPECT_EQ(record.enumName[i], '\0') << i;
    }

    // Going back from the record restores all five values, because none of these texts was long
    // enough to be cut.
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
    // With every byte set there is no terminator in the record, so the lengths can come only from
    // the array sizes, 128 and 64. The code and the class values are filled with the same byte and
    // are not checked.
    std::memset(record.get(), 'x', sizeof(CardTypeStruct));
    CardType const type(*record);
    EXPECT_EQ(type.GetName(), std::string(128, 'x'));
    EXPECT_EQ(type.GetEnumName(), std::string(64, 'x'));
}

// ---------------------------------------------------------------------------
// First use from several threads at once. Only a process that has not used the
// catalogue yet can show it, so each run is a child program of its own; a few
// runs give the threads a few chances to overlap.

TEST(CardTypeConcurrencyTest, ConcurrentFirstUseBuildsOneCatalogue)
{
    // The family of 0x7F01 in alphabetical order, joined by commas, just as the child program has
    // to print it.
    std::string const family = "ADVANT,DESFIRE,ISO14443A,ITAG,MIFARE_CSN,MIFARE_ULTRALIGHT_CSN";
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        // Each of the eight lines holds its number, the row count and the family, for example 0
        // 122 followed by the names. A partly built or doubled catalogue would change the count or
        // the list.
        expected += std::to_string(i) + " 122 " + family + "\n";
    }
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        VelTestSupport::ChildResult const result =
            VelTestSupport::RunChild(VelTestSupport::TestProgramPath("card_catalogue_first_use"), {}, {}, ".");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The output is compared as a whole, so the lines must also come in order. The child's
        // error output is attached to explain a failure.
        EXPECT_EQ(result.out, expected) << result.err;
    }
}

} // namespace
