#pragma once

#include <cstddef>
#include <cstdint>

namespace VelCommon {

#pragma pack(push, 1)

/// One configuration of a reader as a flat 71-byte record, exchanged byte for
/// byte with host applications. Multi-byte integers are little-endian; a
/// value-initialised record is all zeros.
///
/// Flags are one byte each and hold 0 or 1. They are plain bytes rather than
/// C++ bool so that a record copied in from a host, which may hold any byte
/// value there, can always be read safely.
///
/// Every field is public; the setters are the validated way to write them and
/// return the record so that they chain. A failing setter throws
/// OrvantaException and leaves the record unchanged. A plain value: no locking.
struct ReaderConfiguration {
    uint8_t FacDigitCount;
    uint8_t IdDigitCount;
    uint8_t TotalStripLeadingParityCount;
    uint8_t TotalStripTrailingParityCount;
    uint8_t IdBitCount;
    uint8_t ExpectedBitCount;
    uint8_t IdAndFacDelimiter;
    uint8_t TerminationCharacter;
    uint8_t UseFixedLengthForFacAndId;
    uint8_t EnforceExpectedBitCount;
    uint8_t StripFacFromId;
    uint8_t SendFacAfterStripping;
    uint8_t UseIdAndFacDelimiter;
    uint8_t DisableKeystrokeTerminationCharacter;
    uint8_t EnableContinuousRead;
    uint8_t DisableKeystroking;
    uint16_t LegacyBitStreamTimeOutMs;
    uint16_t DataHoldTimeMs;
    uint16_t LockOutTimeMs;
    uint16_t KeyPressTimeMs;
    uint16_t KeyReleaseTimeMs;
    uint8_t EnableIdExtendedPrecision;
    uint8_t UseLowercaseHex;
    uint8_t EnableProxProEmulation;
    uint8_t EnableHexadecimalId;
    uint8_t EnableHexadecimalFac;
    uint8_t UseIndividualIdAndFacNumberFormats;
    uint8_t UseNumericKeypad;
    /// Reported by the reader; not compared by operator==.
    uint8_t ReaderSupportsReverseAllBytes;
    /// Reported by the reader; not compared by operator==.
    uint8_t ReaderSupportsAsciiExtended;
    /// Reported by the reader; not compared by operator==.
    uint8_t ReaderSupportsExtendedMode;
    uint8_t EnableTalvernMode;
    uint8_t EnableRedLed;
    uint8_t EnableGreenLed;
    uint8_t EnableOemRelay;
    uint8_t EnableOemBeeper;
    /// Not compared by operator==.
    uint8_t UsbBootDevice;
    uint8_t UseLeadingCharacters;
    uint8_t EnabledSoftwareControlledLed;
    uint8_t UseHexadecimalForBothFacAndId;
    uint8_t InvertWiegandBits;
    uint8_t EnableBeepOnCardRead;
    uint8_t ReverseWiegandBits;
    uint8_t ReverseWiegandBytes;
    uint8_t UseDataInvert;
    /// Character codes sent when the card goes away; 0 = none.
    uint8_t CardGoneCharacter1;
    uint8_t CardGoneCharacter2;
    uint8_t LeadingCharacterCount;
    uint8_t TrailingCharacterCount;
    /// At most three characters in total: the leading characters first, in the
    /// order they were added, then the trailing ones.
    uint8_t LeadingTrailingCharacter0;
    uint8_t LeadingTrailingCharacter1;
    uint8_t LeadingTrailingCharacter2;
    uint8_t UseIndividualIdAndFacFixedLengths;
    uint8_t UseFixedLengthFac;
    uint8_t UseFixedLengthId;
    uint8_t CfgRb3;
    uint8_t CfgRb4;
    uint8_t EnableFacExtendedPrecision;
    uint8_t AzertyKeyboardShift;
    uint8_t EnableExtendedMode;
    uint8_t DisableCardConfiguration;
    /// Card type code of the card type catalogue.
    uint16_t CardType;
    uint8_t HighPriorityCardType;
    uint8_t CarrowindCompatibilityCharacter;
    uint8_t CarrowindCharacterCount;

    // Checked setters: the value is checked at full width before it is narrowed.
    ReaderConfiguration& SetFacDigitCount(uint32_t value);                 // 0 to 26
    ReaderConfiguration& SetIdDigitCount(uint32_t value);                  // 0 to 26
    ReaderConfiguration& SetTotalStripLeadingParityCount(uint32_t value);  // 0 to 142
    ReaderConfiguration& SetTotalStripTrailingParityCount(uint32_t value); // 0 to 142
    ReaderConfiguration& SetLegacyBitStreamTimeOutMs(uint32_t value);      // multiple of 4, 0 to 1020
    ReaderConfiguration& SetDataHoldTimeMs(uint32_t value);                // multiple of 50, 0 to 12750
    ReaderConfiguration& SetLockOutTimeMs(uint32_t value);                 // multiple of 50, 0 to 12750
    ReaderConfiguration& SetKeyPressTimeMs(uint32_t value);                // multiple of 4, 0 to 1020
    ReaderConfiguration& SetKeyReleaseTimeMs(uint32_t value);              // multiple of 4, 0 to 1020

    ReaderConfiguration& SetIdBitCount(uint8_t value);
    ReaderConfiguration& SetExpectedBitCount(uint8_t value);
    ReaderConfiguration& SetIdAndFacDelimiter(uint8_t value);
    ReaderConfiguration& SetTerminationCharacter(uint8_t value);
    ReaderConfiguration& SetUseFixedLengthForFacAndId(bool value);
    ReaderConfiguration& SetEnforceExpectedBitCount(bool value);
    ReaderConfiguration& SetStripFacFromId(bool value);
    ReaderConfiguration& SetSendFacAfterStripping(bool value);
    ReaderConfiguration& SetUseIdAndFacDelimiter(bool value);
    ReaderConfiguration& SetDisableKeystrokeTerminationCharacter(bool value);
    ReaderConfiguration& SetEnableContinuousRead(bool value);
    ReaderConfiguration& SetDisableKeystroking(bool value);
    ReaderConfiguration& SetEnableIdExtendedPrecision(bool value);
    ReaderConfiguration& SetUseLowercaseHex(bool value);
    ReaderConfiguration& SetEnableProxProEmulation(bool value);
    ReaderConfiguration& SetEnableHexadecimalId(bool value);
    ReaderConfiguration& SetEnableHexadecimalFac(bool value);
    ReaderConfiguration& SetUseIndividualIdAndFacNumberFormats(bool value);
    ReaderConfiguration& SetUseNumericKeypad(bool value);
    ReaderConfiguration& SetReaderSupportsReverseAllBytes(bool value);
    ReaderConfiguration& SetReaderSupportsAsciiExtended(bool value);
    ReaderConfiguration& SetReaderSupportsExtendedMode(bool value);
    ReaderConfiguration& SetEnableTalvernMode(bool value);
    ReaderConfiguration& SetEnableRedLed(bool value);
    ReaderConfiguration& SetEnableGreenLed(bool value);
    ReaderConfiguration& SetEnableOemRelay(bool value);
    ReaderConfiguration& SetEnableOemBeeper(bool value);
    ReaderConfiguration& SetUsbBootDevice(bool value);
    ReaderConfiguration& SetUseLeadingCharacters(bool value);
    ReaderConfiguration& SetEnabledSoftwareControlledLed(bool value);
    ReaderConfiguration& SetUseHexadecimalForBothFacAndId(bool value);
    ReaderConfiguration& SetInvertWiegandBits(bool value);
    ReaderConfiguration& SetEnableBeepOnCardRead(bool value);
    ReaderConfiguration& SetReverseWiegandBits(bool value);
    ReaderConfiguration& SetReverseWiegandBytes(bool value);
    ReaderConfiguration& SetUseDataInvert(bool value);
    ReaderConfiguration& SetUseIndividualIdAndFacFixedLengths(bool value);
    ReaderConfiguration& SetUseFixedLengthFac(bool value);
    ReaderConfiguration& SetUseFixedLengthId(bool value);
    ReaderConfiguration& SetCfgRb3(uint8_t value);
    ReaderConfiguration& SetCfgRb4(uint8_t value);
    ReaderConfiguration& SetEnableFacExtendedPrecision(bool value);
    ReaderConfiguration& SetAzertyKeyboardShift(bool value);
    ReaderConfiguration& SetEnableExtendedMode(bool value);
    ReaderConfiguration& SetDisableCardConfiguration(bool value);
    ReaderConfiguration& SetCardType(uint16_t value);
    ReaderConfiguration& SetHighPriorityCardType(bool value);
    ReaderConfiguration& SetCarrowindCompatibilityCharacter(uint8_t value);
    ReaderConfiguration& SetCarrowindCharacterCount(uint8_t value);

    /// Stores c in the first empty card-gone slot (a 0 is stored like any other
    /// value, which leaves the slot empty); throws when both slots are taken.
    ReaderConfiguration& AddCardGoneCharacter(uint8_t c);
    /// Appends a leading character before the trailing ones; 0 is ignored.
    /// Throws when three characters are already stored.
    ReaderConfiguration& AddLeadingCharacter(uint8_t c);
    /// Appends a trailing character; 0 is ignored. Throws when three characters
    /// are already stored.
    ReaderConfiguration& AddTrailingCharacter(uint8_t c);
    /// The index-th leading or trailing character, or 0 when the index is at or
    /// beyond its count or its slot lies outside the three slots (whatever the
    /// count fields hold).
    uint8_t GetLeadingCharacter(size_t index) const;
    uint8_t GetTrailingCharacter(size_t index) const;

    /// Byte for byte, except the reader-reported bytes 33 to 35 and UsbBootDevice (41).
    bool operator==(ReaderConfiguration const& other) const;
    bool operator!=(ReaderConfiguration const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfiguration) == 71, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, FacDigitCount) == 0, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, TerminationCharacter) == 7, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, UseFixedLengthForFacAndId) == 8, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, DisableKeystroking) == 15, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, LegacyBitStreamTimeOutMs) == 16, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, DataHoldTimeMs) == 18, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, LockOutTimeMs) == 20, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, KeyPressTimeMs) == 22, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, KeyReleaseTimeMs) == 24, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, EnableIdExtendedPrecision) == 26, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, ReaderSupportsReverseAllBytes) == 33, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, ReaderSupportsExtendedMode) == 35, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, UsbBootDevice) == 41, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, UseDataInvert) == 49, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, CardGoneCharacter1) == 50, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, LeadingCharacterCount) == 52, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, TrailingCharacterCount) == 53, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, LeadingTrailingCharacter0) == 54, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, LeadingTrailingCharacter2) == 56, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, UseIndividualIdAndFacFixedLengths) == 57, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, CfgRb3) == 60, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, DisableCardConfiguration) == 65, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, CardType) == 66, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, HighPriorityCardType) == 68, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, CarrowindCompatibilityCharacter) == 69, "ReaderConfiguration layout");
static_assert(offsetof(ReaderConfiguration, CarrowindCharacterCount) == 70, "ReaderConfiguration layout");

} // namespace VelCommon

/// The record's name on the C interface.
using ReaderConfigurationStruct = VelCommon::ReaderConfiguration;
