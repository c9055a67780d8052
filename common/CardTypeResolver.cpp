/*
 * Answers look-ups of card types by code, name or enum name from one table held in memory. The
 * look-ups go through GetCatalogue, whose first call fills the rows and their indexes by way of
 * AddCardType. The indexes hold row numbers, and results are new CardType objects built from the
 * rows, so callers get no reference into the table. A code reported by a reader may widen to a
 * whole family of rows, while a configured code yields one row at most; both paths rely on
 * IsAmbiguousCardType to tell a family code from a row.
 */
#include "common/CardTypeResolver.h"

#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "OrvantaException.h"

namespace VelCommon {

namespace {

// These four constants describe one layout and have to change together. The two masks complement
// each other to 0xFFFF, and the four variant bits start at bit 4, which gives 16 variants.
constexpr uint16_t kFamilyMask = 0xFF0F;
constexpr uint16_t kVariantMask = 0x00F0;
constexpr int kVariantShift = 4;
constexpr int kVariantCount = 16;

// Stored keys and searched keys both pass through here, which is what makes the name look-ups
// ignore case. Only A to Z change, whatever the locale; other bytes, such as those of accented
// letters, stay as they are and must match exactly.
std::string ToLowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Replaces the variant bits of the code and keeps the rest: 0xF702 with variant 1 gives 0xF700 |
// 0x02 | 0x10 = 0xF712. The variant has to lie in 0 to 15, as a larger one would spill into the
// family bits.
uint16_t FamilyMember(uint16_t code, int variant)
{
    return static_cast<uint16_t>((code & kFamilyMask) | (variant << kVariantShift));
}

// The rows and their four indexes. Built once; read-only afterwards.
class Catalogue {
public:
    Catalogue();

    std::vector<CardTypeStruct> const& Rows() const { return rows_; }

    bool Contains(uint16_t code) const { return firstByCode_.count(code) != 0; }

    // Gives one row even when several share the code, namely the one added first. AppendRows is
    // the counterpart that gives them all.
    std::optional<CardType> First(uint16_t code) const
    {
        auto const found = firstByCode_.find(code);
        if (found == firstByCode_.end()) {
            return std::nullopt;
        }
        return CardType(rows_[found->second]);
    }

    // Adds to the vector without clearing it, so that ListCardTypeFamily can collect several codes
    // into one list. Rows that share a code come out in the order they were added, and an unknown
    // code leaves the vector untouched.
    void AppendRows(uint16_t code, std::vector<CardType>& out) const
    {
        auto const found = rowsByCode_.find(code);
        if (found == rowsByCode_.end()) {
            return;
        }
        for (size_t index : found->second) {
            out.emplace_back(rows_[index]);
        }
    }

    std::optional<CardType> ByName(std::string const& name) const { return Find(byName_, name); }
    std::optional<CardType> ByEnumName(std::string const& name) const { return Find(byEnumName_, name); }

private:
    void AddCardType(uint16_t code, std::string const& name, std::string const& enumName, uint8_t technology,
                     uint8_t securityClass);

    // Serves both name indexes. The key is lowered in the same way as the stored keys, so
    // "hid_Seos" becomes "hid_seos" and finds the row of code 0x0101 in the enum name index.
    std::optional<CardType> Find(std::unordered_map<std::string, size_t> const& index, std::string const& key) const
    {
        auto const found = index.find(ToLowerAscii(key));
        if (found == index.end()) {
            return std::nullopt;
        }
        return CardType(rows_[found->second]);
    }

    // The indexes below refer to positions in this vector. Positions stay valid when the vector
    // reallocates, but removing or reordering rows would make the indexes point at the wrong ones.
    std::vector<CardTypeStruct> rows_;
    std::unordered_map<uint16_t, size_t> firstByCode_;
    // Holds every row number of a code, where firstByCode_ holds only the first. AddCardType fills
    // both, so a code is present in either both or neither.
    std::map<uint16_t, std::vector<size_t>> rowsByCode_;
    std::unordered_map<std::string, size_t> byName_;
    std::unordered_map<std::string, size_t> byEnumName_;
};

// Technology comes before security class here, while the CardType constructor takes them the other
// way round. Both are uint8_t, so the compiler would accept a swap without complaint.
void Catalogue::AddCardType(uint16_t code, std::string const& name, std::string const& enumName, uint8_t technology,
                            uint8_t securityClass)
{
    // Passing through the record form cuts the names to the width of its fields, so the table
    // holds just what a caller would see after converting a CardType to a record and back.
    CardTypeStruct const row = CardType(code, name, enumName, securityClass, technology).ToCardTypeStruct();
    // Has to be read before push_back, when the size still equals the position the new row will
    // take.
    size_t const index = rows_.size();
    rows_.push_back(row);
    // On a repeated key the first row keeps it.
    firstByCode_.emplace(code, index);
    rowsByCode_[code].push_back(index);
    // The key is made from the stored row and not from the argument. A name that was cut to fit is
    // therefore found by its cut text, the same text that the returned CardType carries.
    byName_.emplace(ToLowerAscii(CardType(row).GetName()), index);
    byEnumName_.emplace(ToLowerAscii(CardType(row).GetEnumName()), index);
}

Catalogue::Catalogue()
{
    // Matches the number of calls below and spares reallocations. A differing number would not
    // change any result.
    rows_.reserve(122);
    // The order of these calls is the order of GetAllCardTypes and decides which row wins a
    // repeated key; family lists are sorted by code regardless. Adding a row whose variant bits
    // are 0 also changes how that code resolves: with a row for 0xF702, the code would stop being
    // ambiguous and ResolveConfiguredCardType would return that row instead of throwing.
    AddCardType(0x0000, "--- OFF ---", "OFF", 0, 0);
    AddCardType(0x0206, "Allegion HCE", "ALLEGION_HCE", 2, 1);
    AddCardType(0x6F06, "AutoDetect HF Non-Secure Credentials", "READ_ALL_HF", 2, 2);
    AddCardType(0x6F05, "AutoDetect HF/LF Non-Secure Credentials", "READ_ALL_LF_HF", 4, 2);
    AddCardType(0xDE01, "AutoDetect LF Non-Secure Credentials", "READ_ALL_LF", 3, 2);
    AddCardType(0xFA02, "Awid : all LF reader families", "AWID", 3, 2);
    AddCardType(0x8201, "BLE Beacon", "BLE_BEACON", 1, 3);
    AddCardType(0xF602, "Cardax UID : all LF reader families", "CARDAX", 3, 2);
    AddCardType(0xFC02, "CASI-RUSCO (GE Security, UTC) : all LF reader families", "CASI_RUSCO", 3, 2);
    AddCardType(0xE912, "CDVI", "CDVI", 3, 2);
    AddCardType(0x7A01, "CEPAS", "CEPAS", 2, 2);
    AddCardType(0xDF01, "Cotag", "COTAG", 3, 2);
    AddCardType(0xF401, "Deister UID", "DEISTER_UID", 3, 2);
    AddCardType(0x7F01, "DESFire CSN (Oyster, NFC 4)", "DESFIRE", 2, 2);
    AddCardType(0xFB11, "DIGITAG", "DIGITAG", 3, 2);
    AddCardType(0xF101, "Dimpna UID", "DIMPNA_UID", 3, 2);
    AddCardType(0x030D, "ECP 2.0", "ECP2_0", 2, 1);
    AddCardType(0xFB01, "EM 410x : all LF reader families", "EM", 3, 2);
    AddCardType(0xFB02, "EM 410x Alternate", "EM_ALT", 3, 2);
    AddCardType(0xFB03, "EM 410x with Checksum", "EM_CHECKSUM", 3, 2);
    AddCardType(0x7E31, "etag CSN (Secura Key)", "ETAG", 2, 2);
    AddCardType(0xEA22, "Farpointe Data (Pyramid) PSC-1 26 Bit : all LF reader families", "FARPOINTE_PSC1", 3, 2);
    AddCardType(0xEA21, "Farpointe Data (Pyramid) UID", "FARPOINTE_UID", 3, 2);
    AddCardType(0x7C02, "FeliCa (NFC 3)", "FELICA", 2, 1);
    AddCardType(0x0702, "FeliCa Data (Lite)", "FELICA_DATA_LITE", 2, 2);
    AddCardType(0x0701, "FeliCa Data (Standard)", "FELICA_DATA_STD", 2, 2);
    AddCardType(0x7701, "FICAM", "FICAM", 2, 2);
    AddCardType(0x6F00, "FIDO2/U2F", "FIDO_ISO14443A", 2, 2);
    AddCardType(0xF504, "GProx-II ID", "GPROXII_ID", 3, 2);
    AddCardType(0xF502, "GProx-II UID : all LF reader families", "GPROXII_UID", 3, 2);
    AddCardType(0xF503, "Gproxii Uid Alt", "GPROXII_UID_ALT", 3, 2);
    AddCardType(0x0105, "Hid Config", "HID_CONFIG", 2, 2);
    AddCardType(0x7D01, "HID iCLASS CSN", "HID_ICLASS_CSN", 2, 2);
    AddCardType(0x0100, "HID iCLASS ID (iClass SE)", "HID_ICLASS_ID", 2, 1);
    AddCardType(0x8501, "HID Mobile Access", "HID_MOBILE_ACCESS", 1, 3);
    AddCardType(0xEF04, "HID Prox : all LF reader families", "HID_PROX", 3, 2);
    AddCardType(0xEF01, "HID Prox UID", "HID_PROX_UID", 3, 2);
    AddCardType(0xEF05, "Hid Prox Uid Alt", "HID_PROX_UID_ALT", 3, 2);
    AddCardType(0x0101, "HID SEOS", "HID_SEOS", 2, 1);
    AddCardType(0xF302, "HiTag 1 & S : all LF reader families", "HITAG1S", 3, 2);
    AddCardType(0xF304, "HiTag 1 & S Alternate", "HITAG1S_ALT", 3, 2);
    AddCardType(0xF201, "HiTag 2 : all LF reader families", "HITAG2", 3, 2);
    AddCardType(0xF204, "HiTag 2 Alternate", "HITAG2_ALT", 3, 2);
    AddCardType(0xF205, "HiTag 2 ATS8600", "HITAG2_ATS8600", 3, 2);
    AddCardType(0xF206, "HiTag 2 Downloader", "HITAG2_DOWNLOADER", 3, 2);
    AddCardType(0x7E01, "I-Code CSN (Philips, NXP)", "ICODE", 2, 2);
    AddCardType(0x7F11, "I-tag CSN (IBM)", "ITAG", 2, 2);
    AddCardType(0xE401, "ID Teck : all LF reader families", "IDTECK", 3, 2);
    AddCardType(0xE402, "ID Teck Alternate", "IDTECK_ALT", 3, 2);
    AddCardType(0xE403, "ID Teck Legacy Plus", "IDTECK_LEGACY_PLUS", 3, 2);
    AddCardType(0xFD02, "Indala ASP 26 bit (Motorola) : all LF reader families", "INDALA_ASP", 3, 2);
    AddCardType(0xFD04, "Indala ASP Custom : Please contact Orvanta sales", "INDALA_ASP_CUSTOM", 3, 2);
    AddCardType(0xFD01, "Indala ASP UID (Motorola)", "INDALA_ASP_UID", 3, 2);
    AddCardType(0xED05, "Indala ASP+ Custom : Please contact Orvanta sales", "INDALA_ASP_PLUS_CUSTOM", 3, 2);
    AddCardType(0xED02, "Indala ASP+ UID (Motorola)", "INDALA_ASP_PLUS_UID", 3, 2);
    AddCardType(0xFD05, "Indala ECR Custom : Please contact Orvanta sales", "INDALA_ECR", 3, 2);
    AddCardType(0xF903, "ioProx (Kantech) : Alternate", "IOPROX_ALT", 3, 2);
    AddCardType(0xF902, "ioProx (Kantech) : all LF reader families", "IOPROX", 3, 2);
    AddCardType(0x7F21, "ISO 14443A CSN", "ISO14443A", 2, 2);
    AddCardType(0x7B01, "ISO 14443B CSN", "ISO14443B", 2, 2);
    AddCardType(0x7B02, "ISO 14443B SRX CSN", "ISO14443B_SRX_CSN", 2, 2);
    AddCardType(0x7E21, "ISO 15693  CSN", "ISO15693", 2, 2);
    AddCardType(0xFA03, "Isonas", "ISONAS", 3, 2);
    AddCardType(0xEA01, "Keri NXT UID", "KERI_NXT_UID", 3, 2);
    AddCardType(0xEA02, "Keri PSC-1 26 Bit", "KERI_PSC1", 3, 2);
    AddCardType(0xF802, "Keri UID : all LF reader families", "KERI_UID", 3, 2);
    AddCardType(0xF801, "Keri Uid Alt", "KERI_UID_ALT", 3, 2);
    AddCardType(0x7F31, "LEGIC advant (14443a) CSN", "ADVANT", 2, 2);
    AddCardType(0x0801, "LEGIC Neon", "LEGIC_NEON", 2, 1);
    AddCardType(0x0802, "LEGIC Neon BLE", "LEGIC_NEON_BLE", 1, 3);
    AddCardType(0x6F04, "Legic Nonconfig", "LEGIC_NONCONFIG", 2, 2);
    AddCardType(0x7901, "LEGIC RF standard (prime) CSN", "LEGIC_STD_PRIME", 2, 2);
    AddCardType(0x7803, "LEGIC Stamp", "LEGIC_STAMP", 2, 1);
    AddCardType(0x030E, "MIFARE 2GO", "MIFARE_2GO", 2, 1);
    AddCardType(0x7F09, "MIFARE 32 ATS8600", "MIFARE_32_ATS8600", 2, 2);
    AddCardType(0x7F06, "MIFARE 32 Downloader", "MIFARE_32_DOWNLOADER", 2, 2);
    AddCardType(0x7F0A, "MIFARE 48 ATS8600", "MIFARE_48_ATS8600", 2, 2);
    AddCardType(0x7F07, "MIFARE 48 Downloader", "MIFARE_48_DOWNLOADER", 2, 2);
    AddCardType(0x7F0B, "MIFARE 56 ATS8600", "MIFARE_56_ATS8600", 2, 2);
    AddCardType(0x7F08, "MIFARE 56 Downloader", "MIFARE_56_DOWNLOADER", 2, 2);
    AddCardType(0x0301, "MIFARE Classic Secure File Data", "MIFARE_CLASSIC_FILE", 2, 1);
    AddCardType(0x030B, "MIFARE Classic Transact 1K5", "MIFARE_CLASSIC_1K", 2, 2);
    AddCardType(0x030C, "MIFARE Classic Transact 4K5", "MIFARE_CLASSIC_4K", 2, 2);
    AddCardType(0x0205, "Mifare Config", "MIFARE_CONFIG", 2, 2);
    AddCardType(0x7F41, "MIFARE CSN (Philips, NXP)", "MIFARE_CSN", 2, 2);
    AddCardType(0x0202, "MIFARE DESFire CSN + Secure File", "MIFARE_EV1_CSN_SECURE_NES", 2, 2);
    AddCardType(0x0201, "MIFARE DESFire Secure File Data", "MIFARE_DESFIRE_FILE", 2, 1);
    AddCardType(0x0203, "Mifare Ev1 Secure File", "MIFARE_EV1_SECURE_FILE", 2, 2);
    AddCardType(0x0601, "MIFARE Plus Secure File Data", "MIFARE_PLUS_FILE", 2, 1);
    AddCardType(0x030A, "MIFARE Transact", "TRANSACT", 2, 2);
    AddCardType(0x7F51, "MIFARE Ultralight CSN (Philips, NXP, NFC 2)", "MIFARE_ULTRALIGHT_CSN", 2, 2);
    AddCardType(0x0501, "MIFARE Ultralight Secure File Data", "MIFARE_ULTRALIGHT_FILE", 2, 1);
    AddCardType(0x8101, "Mobile Credential", "MOBILE_CREDENTIAL", 1, 3);
    AddCardType(0x7E11, "my-d CSN (Infineon)", "MYD_CSN", 2, 2);
    AddCardType(0xE301, "Nedap", "NEDAP", 3, 2);
    AddCardType(0xF722, "NexKey, Quadrakey, KeyMate, 2Smart Key (Honeywell)", "NEXKEY", 3, 2);
    AddCardType(0xF712, "Nexwatch (Honeywell) : all LF reader families", "NEXWATCH", 3, 2);
    AddCardType(0x8001, "Orange Pack ID", "ORANGE_PACKID", 1, 3);
    AddCardType(0xE902, "Paradox", "PARADOX", 3, 2);
    AddCardType(0x7703, "Piv Uchi Imp", "PIV_UCHI_IMP", 2, 2);
    AddCardType(0x7702, "PIV-Unique Card Holder Identifier", "PIV_UCHI", 2, 2);
    AddCardType(0xE922, "Postech", "POSTECH", 3, 2);
    AddCardType(0x8601, "PSIA PKOC (BLE)", "PSIA_PKOC", 1, 3);
    AddCardType(0xEA12, "Pyramid (Farpointe Data) PSC-1 26 Bit", "PYRAMID_PSC1", 3, 2);
    AddCardType(0xEA11, "Pyramid (Farpointe Data) UID", "PYRAMID_UID", 3, 2);
    AddCardType(0xEB02, "Radio Key (Secura Key -02) RKCx-02 : all LF reader families", "RADIOKEY", 3, 2);
    AddCardType(0x6F01, "KTX-900x Equivalent", "KTX_900X_EQUIVALENT", 2, 2);
    AddCardType(0x6F02, "KTX-900x Expanded CSN", "KTX_900X_PLUS4", 2, 2);
    AddCardType(0x6F03, "KTX-900x Expanded for LEGIC", "KTX_900X_EXPANDED_LEGIC", 2, 2);
    AddCardType(0xF004, "ReadyKey Pro UID : all LF reader families", "READYKEY_UID", 3, 2);
    AddCardType(0xFB21, "Rosslare", "ROSSLARE", 3, 2);
    AddCardType(0xF612, "Russwin UID", "RUSSWIN_UID", 3, 2);
    AddCardType(0x8401, "Safetrust", "SAFETRUST", 1, 3);
    AddCardType(0x8301, "Scan Ble", "SCAN_BLE", 1, 3);
    AddCardType(0xEC01, "Secura Key -01 RKCx-01", "SECURAKEY01", 3, 2);
    AddCardType(0x7E41, "Tag-It CSN (Texas Instruments)", "TAGIT_CSN", 2, 2);
    AddCardType(0x7801, "TCOS", "TCOS", 2, 2);
    AddCardType(0x7F02, "Topaz CSN (NFC 1)", "TOPAZ_CSN", 2, 2);
    AddCardType(0xFC03, "Urmet", "URMET", 3, 2);
    AddCardType(0x8701, "Wavelynx MyPass ID (BLE)", "WAVELYNX_MYPASS_BLE", 1, 3);
    AddCardType(0x0309, "Wavelynx NFC Wallet", "WAVELYNX_NFC_WALLET", 2, 1);
    AddCardType(0x030F, "Wavelynx NFC Wallet + LEAF", "WAVELYNX_NFC_WALLET_PLUS_LEAF", 2, 2);
}

// The returned reference stays valid until the static is destroyed at process exit. Should
// building the table throw, the static counts as not built and the next call tries again.
Catalogue const& GetCatalogue()
{
    // Function-local static: concurrent first calls build it once.
    static Catalogue const catalogue;
    return catalogue;
}

} // namespace

// 0xF702 is ambiguous: its variant bits are 0 and only 0xF712 and 0xF722 are rows. 0x7F01 is not,
// being a row itself, nor is 0x7F61, whose variant bits are set. The test does not ask whether the
// family has rows, so 0x1204 is ambiguous too, with an empty family.
bool CardTypeResolver::IsAmbiguousCardType(uint16_t code)
{
    return code != 0 && (code & kVariantMask) == 0 && !GetCatalogue().Contains(code);
}

// The variant bits of the argument do not matter: 0xF702, 0xF712 and 0xF722 all give the Nexwatch
// row followed by the NexKey row. Counting the variant upwards is what puts the codes in ascending
// order. The list is empty when no variant is a row.
std::vector<CardType> CardTypeResolver::ListCardTypeFamily(uint16_t code)
{
    Catalogue const& catalogue = GetCatalogue();
    std::vector<CardType> family;
    for (int variant = 0; variant < kVariantCount; ++variant) {
        catalogue.AppendRows(FamilyMember(code, variant), family);
    }
    return family;
}

std::vector<CardType> CardTypeResolver::ResolveSupportedCardType(uint16_t code)
{
    Catalogue const& catalogue = GetCatalogue();
    if (IsAmbiguousCardType(code)) {
        std::vector<CardType> family = ListCardTypeFamily(code);
        // An empty family, as for 0x1204, falls through to the exception at the end, so callers
        // never receive an empty list.
        if (!family.empty()) {
            return family;
        }
    } else {
        // A row with variant 0 may also have siblings, and then the reader's code is taken to mean
        // all of them: 0x7F01 gives six rows, from 0x7F01 to 0x7F51. Variant 0 is the code itself,
        // so the search for siblings starts at 1.
        if ((code & kVariantMask) == 0) {
            for (int variant = 1; variant < kVariantCount; ++variant) {
                if (catalogue.Contains(FamilyMember(code, variant))) {
                    return ListCardTypeFamily(code);
                }
            }
        }
        // Reached by codes with variant bits set and by variant-0 rows without siblings. 0x7F51
        // gives its own row alone, although its family has six, and code 0 gives the OFF row.
        if (catalogue.Contains(code)) {
            std::vector<CardType> rows;
            catalogue.AppendRows(code, rows);
            return rows;
        }
    }
    throw OrvantaException(fmt::format("Reader provided a card type '0x{:X}' that is not currently tracked. It may "
                                       "not exist, or it may be very new.",
                                       code),
                           "CardTypeResolver", 370, "ResolveSupportedCardType");
}

// Stricter than ResolveSupportedCardType: 0x7F01 gives only its own row here, without its
// siblings. The empty result is left for unknown codes with variant bits set, such as 0x7F61,
// because an unknown code with variant 0 counts as ambiguous and throws, even if its family is
// empty.
std::optional<CardType> CardTypeResolver::ResolveConfiguredCardType(uint16_t code)
{
    if (IsAmbiguousCardType(code)) {
        throw OrvantaException(fmt::format("Card type '0x{:X}' refers to multiple card types. Please reconfigure the "
                                           "reader with a valid, single card type.",
                                           code),
                               "CardTypeResolver", 322, "ResolveConfiguredCardType");
    }
    return GetCatalogue().First(code);
}

std::optional<CardType> CardTypeResolver::FindCardTypeByName(std::string const& name)
{
    return GetCatalogue().ByName(name);
}

std::optional<CardType> CardTypeResolver::FindCardTypeByEnumName(std::string const& name)
{
    return GetCatalogue().ByEnumName(name);
}

// Builds a new vector with a CardType for each row on every call, so a caller may change its list
// freely. GetCardTypeCount gives the size without that cost.
std::vector<CardType> CardTypeResolver::GetAllCardTypes()
{
    std::vector<CardType> all;
    for (CardTypeStruct const& row : GetCatalogue().Rows()) {
        all.emplace_back(row);
    }
    return all;
}

size_t CardTypeResolver::GetCardTypeCount()
{
    return GetCatalogue().Rows().size();
}

// This number and the text below are separate literals with nothing to tie them together, so a new
// table version has to be entered in both. The text starts with the low byte: 0x0302 reads 02,
// then 03.
uint16_t CardTypeResolver::GetCardTypeTableVersion()
{
    return 0x0302;
}

std::string CardTypeResolver::GetCardTypeTableVersionText()
{
    return "02.03.00";
}

} // namespace VelCommon
