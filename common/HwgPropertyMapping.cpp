/*
 * Builds the table that ties each property key of the HWG text format to a comment, a setter and a
 * getter working on ReaderConfiguration. Small factory functions make most entries, and
 * createPropertyMappings arranges them in groups. HwgFileParser walks the table both to write
 * lines and to read them, so the order of groups and keys is part of the file format. Setters take
 * a value as text and getters return the text to write.
 */
#include "common/HwgPropertyMapping.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "common/StringUtils.h"

namespace VelCommon {

namespace {

using Config = ReaderConfiguration;

// The record's one-byte fields may be declared bool; reading their byte keeps
// a stored value other than 0 or 1 (taken over from elsewhere) well defined.
template <typename Field>
uint8_t ByteOf(Field const& field)
{
    // The copy below takes exactly one byte, so a wider field is refused at compile time instead
    // of being cut.
    static_assert(sizeof(Field) == 1, "only one-byte fields are read by their byte");
    uint8_t byte = 0;
    std::memcpy(&byte, &field, 1);
    return byte;
}

// Arg is deduced from the setter passed in, so one factory serves setters with different parameter
// types.
template <typename Arg>
using Setter = Config& (Config::*)(Arg);

using NumberGetter = uint32_t (*)(Config const&);

std::string Decimal(uint32_t value)
{
    return std::to_string(value);
}

// Reads through ParseBool and writes "1" or "0". Any non-zero byte counts as on, so a stored 2 is
// written as "1". The member pointers are captured by value, so an entry does not depend on the
// factory call that made it.
template <typename Arg, typename Field>
PropertyMapping Flag(char const* key, Setter<Arg> set, Field Config::*field, char const* comment)
{
    return {key, comment,
            [set](Config& config, std::string const& value) { (config.*set)(StringUtils::ParseBool(value)); },
            [field](Config const& config) { return std::string(ByteOf(config.*field) != 0 ? "1" : "0"); }};
}

// For settings whose setter tests the range, so the full 32-bit number is passed on: "-1" arrives
// as 4294967295. The getter is a function of its own, as these fields need not be one byte wide.
template <typename Arg>
PropertyMapping Ranged(char const* key, Setter<Arg> set, NumberGetter get, char const* comment)
{
    // A negative number becomes a large unsigned one and fails the range test.
    return {key, comment,
            [set](Config& config, std::string const& value) {
                (config.*set)(static_cast<uint32_t>(StringUtils::ParseInt(value, 10)));
            },
            [get](Config const& config) { return Decimal(get(config)); }};
}

// For numbers held in one-byte fields. The getter writes the stored byte in decimal: 0x1A gives
// "26".
template <typename Arg, typename Field>
PropertyMapping Byte(char const* key, Setter<Arg> set, Field Config::*field, char const* comment)
{
    return {key, comment,
            [set](Config& config, std::string const& value) {
                (config.*set)(static_cast<uint8_t>(StringUtils::ParseInt(value, 10)));
            },
            [field](Config const& config) { return Decimal(ByteOf(config.*field)); }};
}

// Still an entry of the table, so the reader requires its line to be there even though the setter
// ignores the value.
PropertyMapping WriteOnlyCount(char const* key, NumberGetter get, char const* comment)
{
    // The count follows from the characters themselves; its value is not even parsed.
    return {key, comment, [](Config&, std::string const&) {},
            [get](Config const& config) { return Decimal(get(config)); }};
}

// The index is used by the getter alone. Reading calls AddLeadingCharacter once for each such
// line, so the order of the lines decides the order in which the characters are added.
PropertyMapping LeadingCharacter(char const* key, size_t index, char const* comment)
{
    return {key, comment,
            [](Config& config, std::string const& value) {
                config.AddLeadingCharacter(static_cast<uint8_t>(StringUtils::ParseInt(value, 10)));
            },
            [index](Config const& config) { return Decimal(config.GetLeadingCharacter(index)); }};
}

// Same scheme as LeadingCharacter: the getter reads by index, while the setter passes characters
// on in line order.
PropertyMapping TrailingCharacter(char const* key, size_t index, char const* comment)
{
    return {key, comment,
            [](Config& config, std::string const& value) {
                config.AddTrailingCharacter(static_cast<uint8_t>(StringUtils::ParseInt(value, 10)));
            },
            [index](Config const& config) { return Decimal(config.GetTrailingCharacter(index)); }};
}

// The setter does not see the index here either; the getter uses it to choose between two separate
// fields, 0 for CardGoneCharacter1 and anything else for CardGoneCharacter2.
PropertyMapping CardGoneCharacter(char const* key, int index, char const* comment)
{
    return {key, comment,
            [](Config& config, std::string const& value) {
                config.AddCardGoneCharacter(static_cast<uint8_t>(StringUtils::ParseInt(value, 10)));
            },
            [index](Config const& config) {
                return Decimal(index == 0 ? ByteOf(config.CardGoneCharacter1) : ByteOf(config.CardGoneCharacter2));
            }};
}

} // namespace

// Returns the groups in file order. HwgFileParser looks for the keys in this order without going
// back, so moving, adding or renaming a key changes which files can be read: a file that lacks a
// key of a named group is refused.
std::vector<PropertyMappingGroup> HwgPropertyMapping::createPropertyMappings()
{
    std::vector<PropertyMappingGroup> groups;

    // Title and key differ in the case of one letter. The key is what the reader looks for; the
    // title is only written.
    groups.push_back({"AZERTYShiftLock",
                      {Flag("AZERTYShiftlock", &Config::SetAzertyKeyboardShift, &Config::AzertyKeyboardShift,
                            "0= off, 1 = on")}});

    groups.push_back({"ExtendedPrecisionMath",
                      {Flag("ExtendedPrecisionMath", &Config::SetEnableFacExtendedPrecision,
                            &Config::EnableFacExtendedPrecision, "0= off, 1 = on")}});

    // IdBitCount and ExpectedBitCount are read through ByteOf and must stay one byte wide; the
    // parity counts have lambdas as getters and are free of that limit.
    groups.push_back(
        {"tsIDBitCnts",
         {Ranged("iLeadParityBitCnt", &Config::SetTotalStripLeadingParityCount,
                 [](Config const& c) -> uint32_t { return c.TotalStripLeadingParityCount; },
                 "Wiegand Leading Parity bit count to be stripped"),
          Ranged("iTrailParityBitCnt", &Config::SetTotalStripTrailingParityCount,
                 [](Config const& c) -> uint32_t { return c.TotalStripTrailingParityCount; },
                 "Wiegand Trailing Parity bit count to be stripped"),
          Byte("iIDBitCnt", &Config::SetIdBitCount, &Config::IdBitCount,
               "if bStripFac, this determines bit count of ID and FAC"),
          Byte("iTotalBitCnt", &Config::SetExpectedBitCount, &Config::ExpectedBitCount,
               "if bFrcBitCntEx, card read (including parity) must match this")}});

    groups.push_back(
        {"tsCfgFlags",
         {Flag("bFixLenDsp", &Config::SetUseFixedLengthForFacAndId, &Config::UseFixedLengthForFacAndId,
               "Send as fixed length with leading zeros as needed"),
          Flag("bFrcBitCntEx", &Config::SetEnforceExpectedBitCount, &Config::EnforceExpectedBitCount,
               "Force Rx'd bit count to be exact to be valid"),
          Flag("bStripFac", &Config::SetStripFacFromId, &Config::StripFacFromId,
               "Strip the FAC from the ID (not discarded)"),
          Flag("bSndFac", &Config::SetSendFacAfterStripping, &Config::SendFacAfterStripping,
               "Send the FAC (if stripped from data)"),
          Flag("bUseDelFac2Id", &Config::SetUseIdAndFacDelimiter, &Config::UseIdAndFacDelimiter,
               "Put a delimiter between FAC and ID on send"),
          Flag("bNoUseELChar", &Config::SetDisableKeystrokeTerminationCharacter,
               &Config::DisableKeystrokeTerminationCharacter, "Don't use a EndLine char on send (default to ENTER)"),
          Flag("bSndOnRx", &Config::SetEnableContinuousRead, &Config::EnableContinuousRead,
               "Send valid ID as soon as it is received (iIDLockOutTm timer not used)"),
          Flag("bHaltKBSnd", &Config::SetDisableKeystroking, &Config::DisableKeystroking,
               "Don't Send keys to USB (Get ID mechanism)")}});

    // Delimiters are written as decimal numbers, so a stored 0x2C appears as "44". Written as
    // themselves, characters such as "=" or a tab could be mistaken for the separator between key
    // and value.
    groups.push_back(
        {"tsIDDispParms",
         {Byte("iFACIDDelim", &Config::SetIdAndFacDelimiter, &Config::IdAndFacDelimiter,
               "if bStripFac & bSndFac & bUseDelFac2Id, this char sent between FAC & ID"),
          Byte("iELDelim", &Config::SetTerminationCharacter, &Config::TerminationCharacter,
               "if NOT bNoUseELChar, this char sent at end of ID"),
          Ranged("iIDDispLen", &Config::SetIdDigitCount, [](Config const& c) -> uint32_t { return c.IdDigitCount; },
                 "if bFixLenDsp, ID padded with zeros to this length"),
          Ranged("iFACDispLen", &Config::SetFacDigitCount,
                 [](Config const& c) -> uint32_t { return c.FacDigitCount; },
                 "if bFixLenDsp, FAC padded with zeros to this length"),
          Flag("iExOutputFormat", &Config::SetEnableExtendedMode, &Config::EnableExtendedMode,
               "0 = Data Format Mode, 1 = Extended Mode")}});

    // The numbers go to the setters as they stand in the file; nothing is scaled or rounded here.
    // The getters return the record's fields, so what is written is the value the record holds
    // after its setter has run.
    groups.push_back(
        {"tsTimeParms",
         {Ranged("iBitStrmTO", &Config::SetLegacyBitStreamTimeOutMs,
                 [](Config const& c) -> uint32_t { return c.LegacyBitStreamTimeOutMs; },
                 "Wiegand read times out after this msec time (4msec gran.)"),
          Ranged("iIDHoldTO", &Config::SetDataHoldTimeMs, [](Config const& c) -> uint32_t { return c.DataHoldTimeMs; },
                 "Card ID remains valid for this msec time (50msec gran.)"),
          Ranged("iIDLockOutTm", &Config::SetLockOutTimeMs,
                 [](Config const& c) -> uint32_t { return c.LockOutTimeMs; },
                 "Squelch repetitive reader reports (usually > 1000) in msec (50msec gran.)"),
          Ranged("iUSBKeyPrsTm", &Config::SetKeyPressTimeMs,
                 [](Config const& c) -> uint32_t { return c.KeyPressTimeMs; },
                 "Sets USB inter-key 'Press' time in msecs (4msec gran.)"),
          Ranged("iUSBKeyRlsTm", &Config::SetKeyReleaseTimeMs,
                 [](Config const& c) -> uint32_t { return c.KeyReleaseTimeMs; },
                 "Sets USB inter-key 'Release' time in msecs (4msec gran.)")}});

    groups.push_back(
        {"tsCfgFlags2",
         {Flag("bUseLeadChrs", &Config::SetUseLeadingCharacters, &Config::UseLeadingCharacters,
               "Use leading chars in ID KB send"),
          Flag("bDspHex", &Config::SetUseHexadecimalForBothFacAndId, &Config::UseHexadecimalForBothFacAndId,
               "Display ID as ASCII Hex [not ASCII decimal]"),
          Flag("bWiegInvData", &Config::SetInvertWiegandBits, &Config::InvertWiegandBits,
               "Wiegand data on pins is inverted"),
          Flag("bUseInvDataF", &Config::SetUseDataInvert, &Config::UseDataInvert,
               "use the bWiegInvData flag over hardware setting"),
          Flag("bRevWiegBits", &Config::SetReverseWiegandBits, &Config::ReverseWiegandBits,
               "Reverse the Wiegand Rx bits"),
          Flag("bBeepID", &Config::SetEnableBeepOnCardRead, &Config::EnableBeepOnCardRead, "Beep when ID received"),
          Flag("bRevBytes", &Config::SetReverseWiegandBytes, &Config::ReverseWiegandBytes,
               "Reverse byte order (CSN reader)")}});

    // bNotBootDev is the negation of UsbBootDevice, in both directions.
    PropertyMapping notBootDevice{
        "bNotBootDev", "USB Enum: 0=BootDevice, 1=NOTBootDevice",
        [](Config& config, std::string const& value) { config.SetUsbBootDevice(!StringUtils::ParseBool(value)); },
        [](Config const& config) { return std::string(ByteOf(config.UsbBootDevice) == 0 ? "1" : "0"); }};

    // The ready-made notBootDevice keeps its place between bUse64Bit and bLowerCaseHex, where the
    // reader expects its line. A value of 1 there passes false to SetUsbBootDevice, and a zero
    // UsbBootDevice is written as 1.
    groups.push_back(
        {"tsCfgFlags3",
         {Flag("bUseNumKP", &Config::SetUseNumericKeypad, &Config::UseNumericKeypad, "Euro KB flag"),
          Flag("bSndSFON", &Config::SetUseIndividualIdAndFacNumberFormats,
               &Config::UseIndividualIdAndFacNumberFormats, "Split format ON = 1, old combined scheme = 0"),
          Flag("bSndSFFC", &Config::SetEnableHexadecimalFac, &Config::EnableHexadecimalFac,
               "0 = FAC Decimal, 1 = FAC Hex"),
          Flag("bSndSFID", &Config::SetEnableHexadecimalId, &Config::EnableHexadecimalId,
               "0 = ID Decimal, 1 = ID Hex"),
          Flag("bPrxProEm", &Config::SetEnableProxProEmulation, &Config::EnableProxProEmulation,
               "Use ProxPro emulation"),
          Flag("bUse64Bit", &Config::SetEnableIdExtendedPrecision, &Config::EnableIdExtendedPrecision,
               "0 = 32-bit, 1 = 64-bit Display Math"),
          std::move(notBootDevice),
          Flag("bLowerCaseHex", &Config::SetUseLowercaseHex, &Config::UseLowercaseHex,
               "0= Upper case , 1= Lower case")}});

    // Comes before tsIDDispParms3, so leading characters are added before trailing ones; the texts
    // there say that both share three places and that leading characters have priority. An empty
    // comment still leaves "/ " after the value.
    groups.push_back(
        {"tsIDDispParms2",
         {WriteOnlyCount("iLeadChrCnt", [](Config const& c) -> uint32_t { return ByteOf(c.LeadingCharacterCount); },
                         "if bUseLeadChrs, this contains the lead char count (<=3)"),
          LeadingCharacter("iLeadChr0", 0, "these lead characters are filled in (up to 3)"),
          LeadingCharacter("iLeadChr1", 1, ""), LeadingCharacter("iLeadChr2", 2, ""),
          CardGoneCharacter("iCrdGnChr0", 0, "if non-zero, sent when ID goes Invalid"),
          CardGoneCharacter("iCrdGnChr1", 1, "if this and Chr0 non-zero, sent when ID goes Invalid")}});

    // Each of the three characters has its line even when fewer are in use, since the keys of a
    // named group must all be present.
    groups.push_back(
        {"tsIDDispParms3",
         {WriteOnlyCount("iTrailChrCnt",
                         [](Config const& c) -> uint32_t { return ByteOf(c.TrailingCharacterCount); },
                         "this contains the trail char count (<=3)"),
          TrailingCharacter("iTrailChr0", 0, "these trail characters are filled in (up to 3)"),
          TrailingCharacter("iTrailChr1", 1, "NOTE: LeadChrCnt + TrailCheCnt <= 3"),
          TrailingCharacter("iTrailChr2", 2, "LeadChrs have priority")}});

    groups.push_back(
        {"tsLEDCtrl",
         {Flag("bAppCtrlsLED", &Config::SetEnabledSoftwareControlledLed, &Config::EnabledSoftwareControlledLed,
               "Display LEDs are controlled by user thru this DLL"),
          Flag("iRedLEDState", &Config::SetEnableRedLed, &Config::EnableRedLed, "0 == Off, 1 == On"),
          Flag("iGrnLEDState", &Config::SetEnableGreenLed, &Config::EnableGreenLed, "0 == Off, 1 == On")}});

    // The last named group: in a written file the extended block follows its two lines.
    groups.push_back(
        {"tsBprRlyCtrl",
         {Flag("iBeeperState", &Config::SetEnableOemBeeper, &Config::EnableOemBeeper, "0 == Off, 1 == On"),
          Flag("iRelayState", &Config::SetEnableOemRelay, &Config::EnableOemRelay, "0 == Off, 1 == On")}});

    // Built by hand because the value is cast to 16 bits, which no factory above does: Byte casts
    // to 8 bits and Ranged to 32.
    PropertyMapping cardType{
        "CardType", "Card type code",
        [](Config& config, std::string const& value) {
            config.SetCardType(static_cast<uint16_t>(StringUtils::ParseInt(value, 10)));
        },
        [](Config const& config) { return Decimal(config.CardType); }};

    // The empty name makes HwgFileParser treat this group apart: its lines are written after the
    // extended block, and only when there are several configurations. Keep it last, since the
    // reader goes in table order and meets the block while looking for CardType. At the end of the
    // file these keys may be missing.
    groups.push_back({"",
                      {std::move(cardType), Flag("CardPriority", &Config::SetHighPriorityCardType,
                                                 &Config::HighPriorityCardType, "0=Low, 1=High Priority")}});

    return groups;
}

// Filled while static objects are initialised. Initialisers in other source files have no
// guaranteed order relative to this one, so they must not read or write HWG files.
std::vector<PropertyMappingGroup> const HwgPropertyMapping::propertyMappings =
    HwgPropertyMapping::createPropertyMappings();

} // namespace VelCommon
