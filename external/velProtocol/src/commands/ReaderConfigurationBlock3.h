#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelProtocol {

#pragma pack(push, 1)

/// Configuration block 3 of a reader configuration: 8 bytes on the wire,
/// one byte per field in memory. Fields narrower than a byte keep their value
/// in the low bits; a flag holds 0 or 1, and any other value is left for the
/// range checks to refuse. Fields named only with underscores are reserved
/// and carried through like the others.
struct ReaderConfigurationBlock3 {
    /// Flag: wire byte 0, bit 0.
    uint8_t EnableRedLed = 0;
    /// Flag: wire byte 0, bit 1.
    uint8_t EnableGreenLed = 0;
    /// Flag: wire byte 0, bit 2.
    uint8_t EnableOemRelay = 0;
    /// Flag: wire byte 0, bit 3.
    uint8_t EnableOemBeeper = 0;
    /// Flag: wire byte 0, bit 4.
    uint8_t UxLed = 0;
    /// 3 bits: wire byte 0, bits 5-7.
    uint8_t _ = 0;
    /// Flag: wire byte 1, bit 0.
    uint8_t UseLeadingCharacters = 0;
    /// Flag: wire byte 1, bit 1.
    uint8_t EnabledSoftwareControlledLed = 0;
    /// Flag: wire byte 1, bit 2.
    uint8_t UseHexadecimalForBothFacAndId = 0;
    /// Flag: wire byte 1, bit 3.
    uint8_t InvertWiegandBits = 0;
    /// Flag: wire byte 1, bit 4.
    uint8_t EnableBeepOnCardRead = 0;
    /// Flag: wire byte 1, bit 5.
    uint8_t ReverseWiegandBits = 0;
    /// Flag: wire byte 1, bit 6.
    uint8_t ReverseWiegandBytes = 0;
    /// Flag: wire byte 1, bit 7.
    uint8_t UseDataInvert = 0;
    /// Wire byte 2.
    uint8_t CardGoneCharacter1 = 0;
    /// Wire byte 3.
    uint8_t CardGoneCharacter2 = 0;
    /// 4 bits: wire byte 4, bits 0-3.
    uint8_t LeadingCharacterCount = 0;
    /// 4 bits: wire byte 4, bits 4-7.
    uint8_t TrailingCharacterCount = 0;
    /// Wire byte 5.
    uint8_t LeadingTrailingCharacter0 = 0;
    /// Wire byte 6.
    uint8_t LeadingTrailingCharacter1 = 0;
    /// Wire byte 7.
    uint8_t LeadingTrailingCharacter2 = 0;

    /// Decodes the block from the first 8 bytes of `data`. Throws
    /// ProtocolException, naming `commandName` when given, when `data` is
    /// shorter.
    static ReaderConfigurationBlock3 FromVector(std::vector<uint8_t> const& data, std::string const& commandName = std::string());
    /// The 8 wire bytes; only each field's own bits reach the wire.
    std::vector<uint8_t> ToVector() const;
    /// Appends one line "<label><decimal value>\n" per printed field.
    std::string ToString(std::string text) const;

    bool operator==(ReaderConfigurationBlock3 const& other) const;
    bool operator!=(ReaderConfigurationBlock3 const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfigurationBlock3) == 21, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnableRedLed) == 0, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnableGreenLed) == 1, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnableOemRelay) == 2, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnableOemBeeper) == 3, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, UxLed) == 4, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, _) == 5, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, UseLeadingCharacters) == 6, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnabledSoftwareControlledLed) == 7, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, UseHexadecimalForBothFacAndId) == 8, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, InvertWiegandBits) == 9, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, EnableBeepOnCardRead) == 10, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, ReverseWiegandBits) == 11, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, ReverseWiegandBytes) == 12, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, UseDataInvert) == 13, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, CardGoneCharacter1) == 14, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, CardGoneCharacter2) == 15, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, LeadingCharacterCount) == 16, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, TrailingCharacterCount) == 17, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, LeadingTrailingCharacter0) == 18, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, LeadingTrailingCharacter1) == 19, "ReaderConfigurationBlock3 layout");
static_assert(offsetof(ReaderConfigurationBlock3, LeadingTrailingCharacter2) == 20, "ReaderConfigurationBlock3 layout");

} // namespace VelProtocol
