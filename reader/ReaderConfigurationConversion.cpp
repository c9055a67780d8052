/*
 * Translates reader settings between the flat record and the five configuration blocks, and
 * between block 3 and the LED settings. Writing goes member by member into fresh blocks, with
 * small helpers converting times and splitting parity totals; the metadata overload then puts the
 * capability flags on top. Reading takes the reverse path through the record's setters, joining
 * what writing had split. The two directions share the unit constants, so a change to a unit or a
 * split has to hold for both. The LED functions work on block 3 alone and mirror each other's mode
 * numbers.
 */
#include "ReaderConfigurationConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrvantaException.h"

namespace Vel {

namespace {

// One block byte counts these steps, so its largest value, 255, stands for 255 * 50 = 12750 ms;
// the limit passed to ToBlockTime must change together with this unit.
constexpr uint32_t kHoldTimeUnitMs = 50;
// As above, 255 * 4 = 1020 ms is the longest key time a block byte can hold.
constexpr uint32_t kKeyTimeUnitMs = 4;
// The block 1 parity counts are 4-bit fields; the rest of a total goes to the
// block 4 large count.
constexpr uint32_t kSmallParityCountMax = 15;
// The three leading and trailing character slots of block 3.
constexpr size_t kCharacterSlots = 3;

// The bool converts to exactly 0 or 1, so any non-zero block value reaches the setters as 1.
uint8_t Flag(uint8_t blockValue)
{
    return blockValue != 0;
}

// A time in whole block units. The flat record's setters keep times within
// maxMs; anything above would wrap in the block byte, so it is refused rather
// than sent as a different time.
uint8_t ToBlockTime(char const* field, uint16_t timeMs, uint32_t unitMs, uint32_t maxMs)
{
    // Checked before the division, so 12760 ms is refused even though 12760 / 50 = 255 would still
    // fit the byte.
    ThrowExceptionForPropertyOutOfRange(std::string("ReaderConfigurationStruct::") + field, uint32_t{timeMs}, 0u,
                                        maxMs);
    // Integer division rounds down: 275 ms in 50 ms units is stored as 5 and reads back as 250 ms.
    return static_cast<uint8_t>(timeMs / unitMs);
}

// Caps the total instead of masking it: 20 gives 15, where keeping only the low four bits would
// give 4.
uint8_t SmallParityCount(uint8_t total)
{
    return static_cast<uint8_t>(std::min<uint32_t>(total, kSmallParityCountMax));
}

// Takes what SmallParityCount leaves over, so the two always add up to the total: 20 splits into
// 15 and 5, 15 into 15 and 0, and 9 into 9 and 0. The comparison keeps a total below 15 from going
// negative and wrapping in the cast.
uint8_t LargeParityCount(uint8_t total)
{
    return static_cast<uint8_t>(total >= kSmallParityCountMax ? total - kSmallParityCountMax : 0);
}

// Returned in 32 bits so that two bytes cannot wrap: 15 + 250 gives 265, not 9.
uint32_t ParityTotal(uint8_t small, uint8_t large)
{
    return uint32_t{small} + uint32_t{large};
}

} // namespace

VelProtocol::ReaderConfiguration ToReaderConfigurationBlocks(VelCommon::ReaderConfiguration const& flat)
{
    // Declared without an initializer, so the reserved members are assigned explicitly too; a
    // member added to a block should get its own line here.
    VelProtocol::ReaderConfiguration blocks;

    VelProtocol::ReaderConfigurationBlock1& b1 = blocks.Block1;
    b1.FacDigitCount = flat.FacDigitCount;
    b1.IdDigitCount = flat.IdDigitCount;
    // Only half of the total; the rest goes into block 4 further down, so both lines must use the
    // same flat field.
    b1.StripLeadingParityCount = SmallParityCount(flat.TotalStripLeadingParityCount);
    b1.StripTrailingParityCount = SmallParityCount(flat.TotalStripTrailingParityCount);
    b1.IdBitCount = flat.IdBitCount;
    b1.ExpectedBitCount = flat.ExpectedBitCount;
    b1.IdAndFacDelimiter = flat.IdAndFacDelimiter;
    b1.TerminationCharacter = flat.TerminationCharacter;
    b1.UseFixedLengthForFacAndId = flat.UseFixedLengthForFacAndId;
    b1.EnforceExpectedBitCount = flat.EnforceExpectedBitCount;
    b1.StripFacFromId = flat.StripFacFromId;
    b1.SendFacAfterStrippingIt = flat.SendFacAfterStripping;
    b1.UseIdAndFacDelimiter = flat.UseIdAndFacDelimiter;
    b1.DisableKeystrokeTerminationCharacter = flat.DisableKeystrokeTerminationCharacter;
    b1.EnableContinuousRead = flat.EnableContinuousRead;
    b1.DisableKeystroking = flat.DisableKeystroking;

    VelProtocol::ReaderConfigurationBlock2& b2 = blocks.Block2;
    b2._ = 0;
    b2.__ = 0;
    // The first argument is used only to name the field in the exception text. A time out of range
    // throws here, before any blocks are returned.
    b2.DataHoldTime = ToBlockTime("DataHoldTimeMs", flat.DataHoldTimeMs, kHoldTimeUnitMs, 12750);
    b2.LockOutTime = ToBlockTime("LockOutTimeMs", flat.LockOutTimeMs, kHoldTimeUnitMs, 12750);
    b2.KeyPressTime = ToBlockTime("KeyPressTimeMs", flat.KeyPressTimeMs, kKeyTimeUnitMs, 1020);
    b2.KeyReleaseTime = ToBlockTime("KeyReleaseTimeMs", flat.KeyReleaseTimeMs, kKeyTimeUnitMs, 1020);
    // The one reserved member with a non-zero fixed value; do not fold it into the zeros around
    // it.
    b2.___ = 1;
    b2.EnableIdExtendedPrecision = flat.EnableIdExtendedPrecision;
    b2.UseLowercaseHex = flat.UseLowercaseHex;
    b2.EnableProxProEmulation = flat.EnableProxProEmulation;
    b2.EnableHexadecimalId = flat.EnableHexadecimalId;
    b2.EnableHexadecimalFac = flat.EnableHexadecimalFac;
    b2.UseIndividualIdAndFacNumberFormats = flat.UseIndividualIdAndFacNumberFormats;
    b2.UseNumericKeypad = flat.UseNumericKeypad;
    b2.____ = 0;
    // FillReaderConfigurationFromBlocks does read these four into the flat record, but they are
    // not copied back: a flag set there has no effect on the block built here.
    b2.ReaderSupportsReverseAllBytes = 0;
    b2.ReaderSupportsAsciiExtended = 0;
    b2.ReaderSupportsExtendedMode = 0;
    b2.EnableTalvernMode = 0;

    VelProtocol::ReaderConfigurationBlock3& b3 = blocks.Block3;
    b3.EnableRedLed = flat.EnableRedLed;
    b3.EnableGreenLed = flat.EnableGreenLed;
    b3.EnableOemRelay = flat.EnableOemRelay;
    b3.EnableOemBeeper = flat.EnableOemBeeper;
    // The reading direction skips UxLed, so blocks rebuilt from a flat record hold 0 here whatever
    // the reader had stored.
    b3.UxLed = 0;
    b3._ = 0;
    b3.UseLeadingCharacters = flat.UseLeadingCharacters;
    b3.EnabledSoftwareControlledLed = flat.EnabledSoftwareControlledLed;
    b3.UseHexadecimalForBothFacAndId = flat.UseHexadecimalForBothFacAndId;
    b3.InvertWiegandBits = flat.InvertWiegandBits;
    b3.EnableBeepOnCardRead = flat.EnableBeepOnCardRead;
    b3.ReverseWiegandBits = flat.ReverseWiegandBits;
    b3.ReverseWiegandBytes = flat.ReverseWiegandBytes;
    b3.UseDataInvert = flat.UseDataInvert;
    b3.CardGoneCharacter1 = flat.CardGoneCharacter1;
    b3.CardGoneCharacter2 = flat.CardGoneCharacter2;
    // Counts and character slots are copied without a check against each other; the limit of three
    // is applied only when reading.
    b3.LeadingCharacterCount = flat.LeadingCharacterCount;
    b3.TrailingCharacterCount = flat.TrailingCharacterCount;
    b3.LeadingTrailingCharacter0 = flat.LeadingTrailingCharacter0;
    b3.LeadingTrailingCharacter1 = flat.LeadingTrailingCharacter1;
    b3.LeadingTrailingCharacter2 = flat.LeadingTrailingCharacter2;

    VelProtocol::ReaderConfigurationBlock4& b4 = blocks.Block4;
    b4.LargeStripLeadingParityCount = LargeParityCount(flat.TotalStripLeadingParityCount);
    b4.LargeStripTrailingParityCount = LargeParityCount(flat.TotalStripTrailingParityCount);
    b4.UseIndividualIdAndFacFixedLengths = flat.UseIndividualIdAndFacFixedLengths;
    b4.UseFixedLengthFac = flat.UseFixedLengthFac;
    b4.UseFixedLengthId = flat.UseFixedLengthId;
    b4._ = 0;
    // CfgRb3 and CfgRb4 pass through as plain values in both directions, without Flag.
    b4.CfgRb3 = flat.CfgRb3;
    b4.CfgRb4 = flat.CfgRb4;
    b4.__ = 0;
    b4.EnableFacExtendedPrecision = flat.EnableFacExtendedPrecision;
    b4.___ = 0;
    b4.____ = 0;
    b4.AzertyKeyboardShift = flat.AzertyKeyboardShift;
    b4._____ = 0;
    b4.EnableExtendedMode = flat.EnableExtendedMode;

    VelProtocol::ReaderConfigurationBlock5& b5 = blocks.Block5;
    b5.DisableCardConfiguration = flat.DisableCardConfiguration;
    b5.CardType = flat.CardType;
    // SetHighPriorityCardType is a data member of the block despite its name, so this is a plain
    // assignment.
    b5.SetHighPriorityCardType = flat.HighPriorityCardType;
    b5.CarrowindCompatibilityCharacter = flat.CarrowindCompatibilityCharacter;
    b5.CarrowindCharacterCount = flat.CarrowindCharacterCount;
    b5._ = 0;
    b5.__ = 0;

    return blocks;
}

void WriteBlock2CapabilityMembers(ReaderMetadataStruct const& metadata, VelProtocol::ReaderConfigurationBlock2& block2)
{
    // Touches just these four members, so it can also be applied to a block 2 that is already
    // filled.
    block2.ReaderSupportsReverseAllBytes = metadata.ReaderSupportsReverseAllBytes;
    block2.ReaderSupportsAsciiExtended = metadata.ReaderSupportsAsciiExtended;
    block2.ReaderSupportsExtendedMode = metadata.ReaderSupportsExtendedMode;
    block2.EnableTalvernMode = metadata.EnableTalvernMode;
}

VelProtocol::ReaderConfiguration ToReaderConfigurationBlocks(VelCommon::ReaderConfiguration const& flat,
                                                             ReaderMetadataStruct const& metadata)
{
    // The order matters: the flat conversion zeroes the four capability members, so running it
    // second would wipe the metadata's values.
    VelProtocol::ReaderConfiguration blocks = ToReaderConfigurationBlocks(flat);
    WriteBlock2CapabilityMembers(metadata, blocks.Block2);
    return blocks;
}

void FillReaderConfigurationFromBlocks(VelProtocol::ReaderConfiguration const& blocks,
                                       VelCommon::ReaderConfiguration& flat)
{
    VelProtocol::ReaderConfigurationBlock1 const& b1 = blocks.Block1;
    VelProtocol::ReaderConfigurationBlock2 const& b2 = blocks.Block2;
    VelProtocol::ReaderConfigurationBlock3 const& b3 = blocks.Block3;
    VelProtocol::ReaderConfigurationBlock4 const& b4 = blocks.Block4;
    VelProtocol::ReaderConfigurationBlock5 const& b5 = blocks.Block5;

    // Each parity total needs block 1 and block 4 together, so the caller must have read both;
    // using block 1 alone would cap a total of 20 at 15.
    flat.SetFacDigitCount(b1.FacDigitCount)
        .SetIdDigitCount(b1.IdDigitCount)
        .SetTotalStripLeadingParityCount(ParityTotal(b1.StripLeadingParityCount, b4.LargeStripLeadingParityCount))
        .SetTotalStripTrailingParityCount(ParityTotal(b1.StripTrailingParityCount, b4.LargeStripTrailingParityCount))
        .SetIdBitCount(b1.IdBitCount)
        .SetExpectedBitCount(b1.ExpectedBitCount)
        .SetIdAndFacDelimiter(b1.IdAndFacDelimiter)
        .SetTerminationCharacter(b1.TerminationCharacter)
        .SetUseFixedLengthForFacAndId(Flag(b1.UseFixedLengthForFacAndId))
        .SetEnforceExpectedBitCount(Flag(b1.EnforceExpectedBitCount))
        .SetStripFacFromId(Flag(b1.StripFacFromId))
        .SetSendFacAfterStripping(Flag(b1.SendFacAfterStrippingIt))
        .SetUseIdAndFacDelimiter(Flag(b1.UseIdAndFacDelimiter))
        .SetDisableKeystrokeTerminationCharacter(Flag(b1.DisableKeystrokeTerminationCharacter))
        .SetEnableContinuousRead(Flag(b1.EnableContinuousRead))
        .SetDisableKeystroking(Flag(b1.DisableKeystroking));

    // The widest byte gives 255 * 50 = 12750 ms or 255 * 4 = 1020 ms, the same limits the writing
    // direction accepts, so a time read here can be written back.
    flat.SetDataHoldTimeMs(uint32_t{b2.DataHoldTime} * kHoldTimeUnitMs)
        .SetLockOutTimeMs(uint32_t{b2.LockOutTime} * kHoldTimeUnitMs)
        .SetKeyPressTimeMs(uint32_t{b2.KeyPressTime} * kKeyTimeUnitMs)
        .SetKeyReleaseTimeMs(uint32_t{b2.KeyReleaseTime} * kKeyTimeUnitMs)
        .SetEnableIdExtendedPrecision(Flag(b2.EnableIdExtendedPrecision))
        .SetUseLowercaseHex(Flag(b2.UseLowercaseHex))
        .SetEnableProxProEmulation(Flag(b2.EnableProxProEmulation))
        .SetEnableHexadecimalId(Flag(b2.EnableHexadecimalId))
        .SetEnableHexadecimalFac(Flag(b2.EnableHexadecimalFac))
        .SetUseIndividualIdAndFacNumberFormats(Flag(b2.UseIndividualIdAndFacNumberFormats))
        .SetUseNumericKeypad(Flag(b2.UseNumericKeypad))
        .SetReaderSupportsReverseAllBytes(Flag(b2.ReaderSupportsReverseAllBytes))
        .SetReaderSupportsAsciiExtended(Flag(b2.ReaderSupportsAsciiExtended))
        .SetReaderSupportsExtendedMode(Flag(b2.ReaderSupportsExtendedMode))
        .SetEnableTalvernMode(Flag(b2.EnableTalvernMode));

    // Both card-gone characters at the end of this chain are passed on without a test, even when
    // the byte is 0.
    flat.SetEnableRedLed(Flag(b3.EnableRedLed))
        .SetEnableGreenLed(Flag(b3.EnableGreenLed))
        .SetEnableOemRelay(Flag(b3.EnableOemRelay))
        .SetEnableOemBeeper(Flag(b3.EnableOemBeeper))
        .SetUseLeadingCharacters(Flag(b3.UseLeadingCharacters))
        .SetEnabledSoftwareControlledLed(Flag(b3.EnabledSoftwareControlledLed))
        .SetUseHexadecimalForBothFacAndId(Flag(b3.UseHexadecimalForBothFacAndId))
        .SetInvertWiegandBits(Flag(b3.InvertWiegandBits))
        .SetEnableBeepOnCardRead(Flag(b3.EnableBeepOnCardRead))
        .SetReverseWiegandBits(Flag(b3.ReverseWiegandBits))
        .SetReverseWiegandBytes(Flag(b3.ReverseWiegandBytes))
        .SetUseDataInvert(Flag(b3.UseDataInvert))
        .AddCardGoneCharacter(b3.CardGoneCharacter1)
        .AddCardGoneCharacter(b3.CardGoneCharacter2);

    flat.SetUseIndividualIdAndFacFixedLengths(Flag(b4.UseIndividualIdAndFacFixedLengths))
        .SetUseFixedLengthFac(Flag(b4.UseFixedLengthFac))
        .SetUseFixedLengthId(Flag(b4.UseFixedLengthId))
        .SetCfgRb3(b4.CfgRb3)
        .SetCfgRb4(b4.CfgRb4)
        .SetEnableFacExtendedPrecision(Flag(b4.EnableFacExtendedPrecision))
        .SetAzertyKeyboardShift(Flag(b4.AzertyKeyboardShift))
        .SetEnableExtendedMode(Flag(b4.EnableExtendedMode));

    flat.SetDisableCardConfiguration(Flag(b5.DisableCardConfiguration))
        .SetCardType(b5.CardType)
        .SetHighPriorityCardType(Flag(b5.SetHighPriorityCardType))
        .SetCarrowindCompatibilityCharacter(b5.CarrowindCompatibilityCharacter)
        .SetCarrowindCharacterCount(b5.CarrowindCharacterCount);

    // The counts come from the reader as 4-bit fields and may add up to more
    // than the three characters the block holds; reading stops at the third.
    uint8_t const characters[kCharacterSlots] = {b3.LeadingTrailingCharacter0, b3.LeadingTrailingCharacter1,
                                                 b3.LeadingTrailingCharacter2};
    // Leading characters come first in the shared slots. Counts of 2 leading and 2 trailing give
    // leadingEnd 2 and trailingEnd 3: slots 0 and 1 are leading, slot 2 is trailing, and the
    // fourth is dropped.
    size_t const leadingEnd = std::min<size_t>(b3.LeadingCharacterCount, kCharacterSlots);
    size_t const trailingEnd =
        std::min<size_t>(size_t{b3.LeadingCharacterCount} + size_t{b3.TrailingCharacterCount}, kCharacterSlots);
    for (size_t i = 0; i < leadingEnd; ++i) {
        flat.AddLeadingCharacter(characters[i]);
    }
    // Starts where the leading characters ended. A leading count of 3 or more makes both ends 3,
    // so no trailing character is added.
    for (size_t i = leadingEnd; i < trailingEnd; ++i) {
        flat.AddTrailingCharacter(characters[i]);
    }
}

LedConfiguration ToLedConfiguration(VelProtocol::ReaderConfigurationBlock3 const& block3)
{
    // The empty braces zero the record, which is what gives Enabled 0 and mode 0 on the early
    // return.
    LedConfiguration led{};
    // With control off, the red and green flags are not reported, even if set.
    if (block3.EnabledSoftwareControlledLed == 0) {
        return led;
    }
    bool const red = block3.EnableRedLed != 0;
    bool const green = block3.EnableGreenLed != 0;
    led.Enabled = 1;
    // Red alone gives 2, green alone 3, both 4 and neither 1; ApplyLedConfiguration must keep the
    // same numbering.
    led.Mode = red ? (green ? 4 : 2) : (green ? 3 : 1);
    return led;
}

void ApplyLedConfiguration(LedConfiguration const& led, VelProtocol::ReaderConfigurationBlock3& block3)
{
    // Exactly 1 is needed here, so an Enabled of 2 switches control off, whereas
    // ToLedConfiguration takes any non-zero block flag as on.
    if (led.Enabled != 1) {
        block3.EnabledSoftwareControlledLed = 0;
        return;
    }
    // Set before the mode is looked at, so an unknown mode still turns software control on.
    block3.EnabledSoftwareControlledLed = 1;
    switch (led.Mode) {
    case 1:
        block3.EnableRedLed = 0;
        block3.EnableGreenLed = 0;
        break;
    case 2:
        block3.EnableRedLed = 1;
        block3.EnableGreenLed = 0;
        break;
    case 3:
        block3.EnableRedLed = 0;
        block3.EnableGreenLed = 1;
        break;
    case 4:
        block3.EnableRedLed = 1;
        block3.EnableGreenLed = 1;
        break;
    default:
        // Mode 0 and unknown modes keep the LEDs as the reader has them.
        break;
    }
}

} // namespace Vel
