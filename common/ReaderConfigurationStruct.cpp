/*
 * Fills, reads and compares the reader configuration record, validating values before they are
 * narrowed into its small fields. The setters return the record itself so calls can be chained,
 * and each writes just its own field without adjusting related ones. Leading and trailing
 * characters share three consecutive byte slots, leading ones first, and the two counts alone say
 * where one group ends and the other begins. Equality works on the raw bytes, so what a setter
 * stores is exactly what gets compared.
 */
#include "ReaderConfigurationStruct.h"

#include <string>

#include "OrvantaException.h"

namespace VelCommon {

namespace {

// Shared by leading and trailing characters together, not available to each.
constexpr size_t kCharacterSlots = 3;

// The step must not be zero, since it is used as a divisor. The line and function come from the
// caller, so the exception names the setter and not this helper.
void CheckStep(uint32_t value, uint32_t step, char const* message, int line, char const* function)
{
    if (value % step != 0) {
        throw OrvantaException(message, "ReaderConfigurationStruct", line, function);
    }
}

// Checks 0 to max inclusive. The field name is prefixed with the record's name, so the message
// identifies which setting was refused.
void CheckRange(char const* field, uint32_t value, uint32_t max)
{
    ThrowExceptionForPropertyOutOfRange(std::string("ReaderConfigurationStruct::") + field, value, 0u, max);
}

// The three character slots, addressed through the record's bytes.
uint8_t* Slots(ReaderConfiguration& config)
{
    // Indexes 0 to 2 from here are the three slots; anything higher would reach into other fields,
    // so callers check their index first.
    return reinterpret_cast<uint8_t*>(&config) + offsetof(ReaderConfiguration, LeadingTrailingCharacter0);
}

uint8_t const* Slots(ReaderConfiguration const& config)
{
    return reinterpret_cast<uint8_t const*>(&config) + offsetof(ReaderConfiguration, LeadingTrailingCharacter0);
}

// The counts are plain bytes and could hold anything if the record was filled as raw data. Counts
// of 200 and 100 give 300 here, which the add methods treat as full.
size_t StoredCharacterCount(ReaderConfiguration const& config)
{
    return static_cast<size_t>(config.LeadingCharacterCount) + static_cast<size_t>(config.TrailingCharacterCount);
}

// The three slots are consecutive bytes of the packed record.
static_assert(offsetof(ReaderConfiguration, LeadingTrailingCharacter1) ==
                  offsetof(ReaderConfiguration, LeadingTrailingCharacter0) + 1,
              "character slots are consecutive");
// A field inserted between the slots would make the pointer arithmetic hit the wrong byte; these
// checks turn that into a build error.
static_assert(offsetof(ReaderConfiguration, LeadingTrailingCharacter2) ==
                  offsetof(ReaderConfiguration, LeadingTrailingCharacter0) + 2,
              "character slots are consecutive");

} // namespace

// The value arrives as 32 bits and is checked before narrowing. Narrowed first, 282 would become
// 26 and pass as valid.
ReaderConfiguration& ReaderConfiguration::SetFacDigitCount(uint32_t value)
{
    CheckRange("FacDigitCount", value, 26);
    FacDigitCount = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetIdDigitCount(uint32_t value)
{
    CheckRange("IdDigitCount", value, 26);
    IdDigitCount = static_cast<uint8_t>(value);
    return *this;
}

// The limit of 142 fits the byte field, so the cast after the check loses nothing.
ReaderConfiguration& ReaderConfiguration::SetTotalStripLeadingParityCount(uint32_t value)
{
    CheckRange("TotalStripLeadingParityCount", value, 142);
    TotalStripLeadingParityCount = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetTotalStripTrailingParityCount(uint32_t value)
{
    CheckRange("TotalStripTrailingParityCount", value, 142);
    TotalStripTrailingParityCount = static_cast<uint8_t>(value);
    return *this;
}

// The step is checked before the range: 1022 is refused as not being a multiple of 4, while 1024
// passes that test and fails the range. Zero is accepted by both. The upper limit is 255 steps of
// 4, and the field keeps milliseconds, not steps.
ReaderConfiguration& ReaderConfiguration::SetLegacyBitStreamTimeOutMs(uint32_t value)
{
    CheckStep(value, 4, "LegacyBitStreamTimeOutMs must be a multiple of 4 milliseconds", 81,
              "SetLegacyBitStreamTimeOutMs");
    CheckRange("LegacyBitStreamTimeOutMs", value, 1020);
    LegacyBitStreamTimeOutMs = static_cast<uint16_t>(value);
    return *this;
}

// Works like the timeout above with a step of 50: 12750 is 255 steps and is accepted, 12800 is out
// of range, and 12740 fails the step test.
ReaderConfiguration& ReaderConfiguration::SetDataHoldTimeMs(uint32_t value)
{
    CheckStep(value, 50, "DataHoldTimeMs must be a multiple of 50 milliseconds", 89, "SetDataHoldTimeMs");
    CheckRange("DataHoldTimeMs", value, 12750);
    DataHoldTimeMs = static_cast<uint16_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetLockOutTimeMs(uint32_t value)
{
    CheckStep(value, 50, "LockOutTimeMs must be a multiple of 50 milliseconds", 97, "SetLockOutTimeMs");
    CheckRange("LockOutTimeMs", value, 12750);
    LockOutTimeMs = static_cast<uint16_t>(value);
    return *this;
}

// Shares step and limit with SetKeyReleaseTimeMs, but the two times are stored independently and
// not checked against each other.
ReaderConfiguration& ReaderConfiguration::SetKeyPressTimeMs(uint32_t value)
{
    CheckStep(value, 4, "KeyPressTimeMs must be a multiple of 4 milliseconds", 105, "SetKeyPressTimeMs");
    CheckRange("KeyPressTimeMs", value, 1020);
    KeyPressTimeMs = static_cast<uint16_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetKeyReleaseTimeMs(uint32_t value)
{
    CheckStep(value, 4, "KeyReleaseTimeMs must be a multiple of 4 milliseconds", 113, "SetKeyReleaseTimeMs");
    CheckRange("KeyReleaseTimeMs", value, 1020);
    KeyReleaseTimeMs = static_cast<uint16_t>(value);
    return *this;
}

// No range check from here to SetCardType: the parameter already has the width of the field, and
// every value it can hold is accepted.
ReaderConfiguration& ReaderConfiguration::SetIdBitCount(uint8_t value)
{
    IdBitCount = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetExpectedBitCount(uint8_t value)
{
    ExpectedBitCount = value;
    return *this;
}

// Stores the character only; whether a delimiter is used is the separate flag set by
// SetUseIdAndFacDelimiter.
ReaderConfiguration& ReaderConfiguration::SetIdAndFacDelimiter(uint8_t value)
{
    IdAndFacDelimiter = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetTerminationCharacter(uint8_t value)
{
    TerminationCharacter = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetCfgRb3(uint8_t value)
{
    CfgRb3 = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetCfgRb4(uint8_t value)
{
    CfgRb4 = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetCarrowindCompatibilityCharacter(uint8_t value)
{
    CarrowindCompatibilityCharacter = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetCarrowindCharacterCount(uint8_t value)
{
    CarrowindCharacterCount = value;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetCardType(uint16_t value)
{
    CardType = value;
    return *this;
}

// Here and in the flag setters below, the bool is stored as exactly 0 or 1. That matters to
// operator==, which compares bytes: a flag byte of 2 would differ from one of 1 although both mean
// true.
ReaderConfiguration& ReaderConfiguration::SetUseFixedLengthForFacAndId(bool value)
{
    UseFixedLengthForFacAndId = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnforceExpectedBitCount(bool value)
{
    EnforceExpectedBitCount = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetStripFacFromId(bool value)
{
    StripFacFromId = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetSendFacAfterStripping(bool value)
{
    SendFacAfterStripping = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseIdAndFacDelimiter(bool value)
{
    UseIdAndFacDelimiter = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetDisableKeystrokeTerminationCharacter(bool value)
{
    DisableKeystrokeTerminationCharacter = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableContinuousRead(bool value)
{
    EnableContinuousRead = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetDisableKeystroking(bool value)
{
    DisableKeystroking = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableIdExtendedPrecision(bool value)
{
    EnableIdExtendedPrecision = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseLowercaseHex(bool value)
{
    UseLowercaseHex = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableProxProEmulation(bool value)
{
    EnableProxProEmulation = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableHexadecimalId(bool value)
{
    EnableHexadecimalId = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableHexadecimalFac(bool value)
{
    EnableHexadecimalFac = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseIndividualIdAndFacNumberFormats(bool value)
{
    UseIndividualIdAndFacNumberFormats = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseNumericKeypad(bool value)
{
    UseNumericKeypad = static_cast<uint8_t>(value);
    return *this;
}

// This flag and the next two, SetReaderSupportsAsciiExtended and SetReaderSupportsExtendedMode,
// are left out of operator==, so changing them does not make two records unequal.
ReaderConfiguration& ReaderConfiguration::SetReaderSupportsReverseAllBytes(bool value)
{
    ReaderSupportsReverseAllBytes = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetReaderSupportsAsciiExtended(bool value)
{
    ReaderSupportsAsciiExtended = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetReaderSupportsExtendedMode(bool value)
{
    ReaderSupportsExtendedMode = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableTalvernMode(bool value)
{
    EnableTalvernMode = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableRedLed(bool value)
{
    EnableRedLed = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableGreenLed(bool value)
{
    EnableGreenLed = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableOemRelay(bool value)
{
    EnableOemRelay = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableOemBeeper(bool value)
{
    EnableOemBeeper = static_cast<uint8_t>(value);
    return *this;
}

// Also ignored by operator==, so two records that differ only in this flag compare equal.
ReaderConfiguration& ReaderConfiguration::SetUsbBootDevice(bool value)
{
    UsbBootDevice = static_cast<uint8_t>(value);
    return *this;
}

// Independent of the stored characters: setting or clearing the flag leaves the slots and counts
// alone, and AddLeadingCharacter does not set it.
ReaderConfiguration& ReaderConfiguration::SetUseLeadingCharacters(bool value)
{
    UseLeadingCharacters = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnabledSoftwareControlledLed(bool value)
{
    EnabledSoftwareControlledLed = static_cast<uint8_t>(value);
    return *this;
}

// Does not touch the separate flags EnableHexadecimalId and EnableHexadecimalFac.
ReaderConfiguration& ReaderConfiguration::SetUseHexadecimalForBothFacAndId(bool value)
{
    UseHexadecimalForBothFacAndId = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetInvertWiegandBits(bool value)
{
    InvertWiegandBits = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableBeepOnCardRead(bool value)
{
    EnableBeepOnCardRead = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetReverseWiegandBits(bool value)
{
    ReverseWiegandBits = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetReverseWiegandBytes(bool value)
{
    ReverseWiegandBytes = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseDataInvert(bool value)
{
    UseDataInvert = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseIndividualIdAndFacFixedLengths(bool value)
{
    UseIndividualIdAndFacFixedLengths = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseFixedLengthFac(bool value)
{
    UseFixedLengthFac = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetUseFixedLengthId(bool value)
{
    UseFixedLengthId = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableFacExtendedPrecision(bool value)
{
    EnableFacExtendedPrecision = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetAzertyKeyboardShift(bool value)
{
    AzertyKeyboardShift = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetEnableExtendedMode(bool value)
{
    EnableExtendedMode = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetDisableCardConfiguration(bool value)
{
    DisableCardConfiguration = static_cast<uint8_t>(value);
    return *this;
}

ReaderConfiguration& ReaderConfiguration::SetHighPriorityCardType(bool value)
{
    HighPriorityCardType = static_cast<uint8_t>(value);
    return *this;
}

// Zero marks a free slot, so the first free one takes the character. Passing zero while a slot is
// free leaves that slot free; once both are taken, any further call throws, even with zero.
ReaderConfiguration& ReaderConfiguration::AddCardGoneCharacter(uint8_t c)
{
    if (CardGoneCharacter1 == 0) {
        CardGoneCharacter1 = c;
    } else if (CardGoneCharacter2 == 0) {
        CardGoneCharacter2 = c;
    } else {
        throw OrvantaException("Cannot add more than 2 Card Gone Characters", "ReaderConfigurationStruct", 222,
                               "AddCardGoneCharacter");
    }
    return *this;
}

// Appends to the leading group and moves the trailing group up by one slot. With leading A and
// trailing X the slots are A, X, free; adding B moves X to slot 2 and puts B in slot 1, giving A,
// B, X. Zero is ignored, even when the slots are full.
ReaderConfiguration& ReaderConfiguration::AddLeadingCharacter(uint8_t c)
{
    if (c == 0) {
        return *this;
    }
    size_t const total = StoredCharacterCount(*this);
    if (total >= kCharacterSlots) {
        throw OrvantaException("Cannot add more than 3 Leading/Trailing Characters in total",
                               "ReaderConfigurationStruct", 230, "AddLeadingCharacter");
    }
    // total < 3 here, so every slot touched below lies inside the three slots.
    uint8_t* slots = Slots(*this);
    // Runs from the top down so each trailing character is copied before its slot is overwritten.
    // Without trailing characters the loop does not run.
    for (size_t i = total; i > LeadingCharacterCount; --i) {
        slots[i] = slots[i - 1];
    }
    // The count is raised only after the write, because until then it is the index of the new
    // character's slot.
    slots[LeadingCharacterCount] = c;
    ++LeadingCharacterCount;
    return *this;
}

ReaderConfiguration& ReaderConfiguration::AddTrailingCharacter(uint8_t c)
{
    if (c == 0) {
        return *this;
    }
    size_t const total = StoredCharacterCount(*this);
    if (total >= kCharacterSlots) {
        throw OrvantaException("Cannot add more than 3 Leading/Trailing Characters in total",
                               "ReaderConfigurationStruct", 243, "AddTrailingCharacter");
    }
    // The first free slot follows both groups, so nothing has to move. Leading characters added
    // later shift this one up, but its index for GetTrailingCharacter stays the same.
    Slots(*this)[total] = c;
    ++TrailingCharacterCount;
    return *this;
}

// Returns 0 for an index without a character, which is unambiguous for added characters because
// zero is never added. The second test keeps the read inside the slots when the count itself is
// above 3.
uint8_t ReaderConfiguration::GetLeadingCharacter(size_t index) const
{
    if (index >= LeadingCharacterCount || index >= kCharacterSlots) {
        return 0;
    }
    return Slots(*this)[index];
}

uint8_t ReaderConfiguration::GetTrailingCharacter(size_t index) const
{
    if (index >= TrailingCharacterCount) {
        return 0;
    }
    // Trailing characters start right after the leading ones: with two leading, trailing index 0
    // is slot 2. The sum is checked again below because the counts may not fit the three slots.
    size_t const slot = static_cast<size_t>(LeadingCharacterCount) + index;
    if (slot >= kCharacterSlots) {
        return 0;
    }
    return Slots(*this)[slot];
}

// Compares the record byte by byte except for four one-byte flags. This relies on the record being
// packed, since padding bytes would be compared too. A newly added field takes part automatically,
// and one to be ignored has to be listed here, with all its bytes if it is wider than one.
bool ReaderConfiguration::operator==(ReaderConfiguration const& other) const
{
    auto const* a = reinterpret_cast<uint8_t const*>(this);
    auto const* b = reinterpret_cast<uint8_t const*>(&other);
    for (size_t i = 0; i < sizeof(ReaderConfiguration); ++i) {
        bool const ignored = i == offsetof(ReaderConfiguration, ReaderSupportsReverseAllBytes) ||
                             i == offsetof(ReaderConfiguration, ReaderSupportsAsciiExtended) ||
                             i == offsetof(ReaderConfiguration, ReaderSupportsExtendedMode) ||
                             i == offsetof(ReaderConfiguration, UsbBootDevice);
        if (!ignored && a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool ReaderConfiguration::operator!=(ReaderConfiguration const& other) const
{
    return !(*this == other);
}

} // namespace VelCommon
