/*
 * Builds configuration blocks, extended configurations and hash data by value, so a caller can
 * spoil single members of its own copy to make an invalid case. Blocks 1 to 4 start
 * value-initialised and then get a few telling settings. An extended configuration is put together
 * in order: a header whose counts come from the arguments, the field entries, then separators
 * built by a helper and placed by a running offset. The remaining helpers copy a configuration's
 * byte image into a fixed array and give one name for comparing results of different types.
 */
#pragma once

// Sample arguments of the configuration visitor tests: valid blocks with
// settings of their own, and extended configurations of a chosen shape.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "commands/ProtocolRecords.h"
#include "commands/ReaderConfigurationBlock1.h"
#include "commands/ReaderConfigurationBlock2.h"
#include "commands/ReaderConfigurationBlock3.h"
#include "commands/ReaderConfigurationBlock4.h"
#include "commands/ReaderConfigurationBlock5.h"

namespace ConfigurationVisitorSamples {

inline VelProtocol::ReaderConfigurationBlock1 Block1()
{
    VelProtocol::ReaderConfigurationBlock1 b{};
    b.FacDigitCount = 26;
    b.IdDigitCount = 5;
    // The two strip counts differ, 1 and 15, so a round trip that exchanged them would not give
    // back the same block.
    b.StripLeadingParityCount = 1;
    b.StripTrailingParityCount = 15;
    b.IdBitCount = 16;
    b.ExpectedBitCount = 26;
    b.TerminationCharacter = 0x28;
    b.EnforceExpectedBitCount = 1;
    b.DisableKeystroking = 1;
    return b;
}

inline VelProtocol::ReaderConfigurationBlock2 Block2()
{
    VelProtocol::ReaderConfigurationBlock2 b{};
    b.DataHoldTime = 20;
    b.LockOutTime = 3;
    b.UseLowercaseHex = 1;
    b.____ = 15;
    b.EnableTalvernMode = 1;
    return b;
}

inline VelProtocol::ReaderConfigurationBlock3 Block3()
{
    VelProtocol::ReaderConfigurationBlock3 b{};
    b.EnableRedLed = 1;
    b._ = 7;
    b.LeadingCharacterCount = 2;
    b.TrailingCharacterCount = 15;
    b.LeadingTrailingCharacter0 = 0x1E;
    return b;
}

inline VelProtocol::ReaderConfigurationBlock4 Block4()
{
    VelProtocol::ReaderConfigurationBlock4 b{};
    b.LargeStripLeadingParityCount = 127;
    b.LargeStripTrailingParityCount = 200;
    b._ = 31;
    b.AzertyKeyboardShift = 1;
    return b;
}

inline VelProtocol::ReaderConfigurationBlock5 Block5()
{
    // Eight different bytes make a lost, repeated or moved byte show up when the block is
    // compared.
    return VelProtocol::ReaderConfigurationBlock5::FromVector({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
}

// ByteOffset stays 0 here because it depends on the separators before this one; Configuration sets
// it afterwards. The caller must keep the character count within the size of the characters array.
inline VelCommon::SeparatorEntry Separator(uint8_t characters, uint8_t characterSize)
{
    VelCommon::SeparatorEntry s{};
    s.SeparatorValid = 1;
    s.CharacterSize = characterSize;
    s.VirtualCharacterCount = characters;
    for (uint8_t i = 0; i < characters; ++i) {
        // Scan codes count up from 0x04, so a separator of two characters holds 0x04 and 0x05 and
        // their order can be checked.
        s.characters[i].USBKeyScanCode = static_cast<uint8_t>(0x04 + i);
    }
    return s;
}

/// A valid configuration of `fields` field entries (8 bits each, one after
/// the other within the 36 allowed) and one separator per element of
/// `separatorCharacters` with that many one-byte characters, offsets
/// contiguous.
inline VelCommon::ExtendedConfiguration Configuration(
    uint8_t fields, std::vector<uint8_t> const& separatorCharacters)
{
    VelCommon::ExtendedConfiguration c{};
    // The fourth and sixth values are the entry counts, which therefore agree with the entries
    // filled in below.
    c.Header = {1, 4, 4, fields, 2, static_cast<uint8_t>(separatorCharacters.size()), 16};
    for (uint8_t i = 0; i < fields; ++i) {
        VelCommon::FieldEntry& f = c.FieldEntries[i];
        f.FieldValid = 1;
        f.ConversionType = 1;
        // Starts run 0, 8, 16, 24 and begin again at 0 with the fifth entry. The highest sum of
        // start and length is 24 + 4 = 28, under the 36 set in AppData.
        f.StartingBitPosition = static_cast<uint8_t>((i % 4) * 8);
        f.BitCountOfField = 4;
    }
    uint8_t offset = 0;
    for (size_t i = 0; i < separatorCharacters.size(); ++i) {
        c.SeparatorEntries[i] = Separator(separatorCharacters[i], 1);
        c.SeparatorEntries[i].ByteOffset = offset;
        // Characters are one byte each here, so the count is also the length in bytes: {2, 1}
        // gives offsets 0 and 2.
        offset = static_cast<uint8_t>(offset + separatorCharacters[i]);
    }
    c.AppData = {2, 0, 36};
    return c;
}

inline VelCommon::HashData NoHash()
{
    VelCommon::HashData h{};
    return h;
}

inline void StoreImage(std::array<uint8_t, 128>& target, VelCommon::ExtendedConfiguration const& configuration)
{
    std::vector<uint8_t> const image = configuration.ToVector();
    // The copy takes 128 bytes whatever the length of the image, so ToVector has to return at
    // least that many.
    std::memcpy(target.data(), image.data(), target.size());
}

// Overload resolution prefers this function to the template below for active configuration
// results, which are compared member by member; other types need their own operator==.
inline bool SameValue(VelProtocol::ActiveConfigurationInformation const& a,
                      VelProtocol::ActiveConfigurationInformation const& b)
{
    return a.FirstValue == b.FirstValue && a.ConfigurationCount == b.ConfigurationCount &&
           a.WordValue == b.WordValue && a.LastValue == b.LastValue;
}

template <class T>
bool SameValue(T const& a, T const& b)
{
    return a == b;
}

} // namespace ConfigurationVisitorSamples
