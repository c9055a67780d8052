#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelProtocol {

#pragma pack(push, 1)

/// Configuration block 1 of a reader configuration: 8 bytes on the wire,
/// one byte per field in memory. Fields narrower than a byte keep their value
/// in the low bits; a flag holds 0 or 1, and any other value is left for the
/// range checks to refuse. Fields named only with underscores are reserved
/// and carried through like the others.
struct ReaderConfigurationBlock1 {
    /// Wire byte 0.
    uint8_t FacDigitCount = 0;
    /// Wire byte 1.
    uint8_t IdDigitCount = 0;
    /// 4 bits: wire byte 2, bits 0-3.
    uint8_t StripLeadingParityCount = 0;
    /// 4 bits: wire byte 2, bits 4-7.
    uint8_t StripTrailingParityCount = 0;
    /// Wire byte 3.
    uint8_t IdBitCount = 0;
    /// Wire byte 4.
    uint8_t ExpectedBitCount = 0;
    /// Wire byte 5.
    uint8_t IdAndFacDelimiter = 0;
    /// Wire byte 6.
    uint8_t TerminationCharacter = 0;
    /// Flag: wire byte 7, bit 0.
    uint8_t UseFixedLengthForFacAndId = 0;
    /// Flag: wire byte 7, bit 1.
    uint8_t EnforceExpectedBitCount = 0;
    /// Flag: wire byte 7, bit 2.
    uint8_t StripFacFromId = 0;
    /// Flag: wire byte 7, bit 3.
    uint8_t SendFacAfterStrippingIt = 0;
    /// Flag: wire byte 7, bit 4.
    uint8_t UseIdAndFacDelimiter = 0;
    /// Flag: wire byte 7, bit 5.
    uint8_t DisableKeystrokeTerminationCharacter = 0;
    /// Flag: wire byte 7, bit 6.
    uint8_t EnableContinuousRead = 0;
    /// Flag: wire byte 7, bit 7.
    uint8_t DisableKeystroking = 0;

    /// Decodes the block from the first 8 bytes of `data`. Throws
    /// ProtocolException, naming `commandName` when given, when `data` is
    /// shorter.
    static ReaderConfigurationBlock1 FromVector(std::vector<uint8_t> const& data, std::string const& commandName = std::string());
    /// The 8 wire bytes; only each field's own bits reach the wire.
    std::vector<uint8_t> ToVector() const;
    /// Appends one line "<label><decimal value>\n" per printed field.
    std::string ToString(std::string text) const;

    bool operator==(ReaderConfigurationBlock1 const& other) const;
    bool operator!=(ReaderConfigurationBlock1 const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfigurationBlock1) == 16, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, FacDigitCount) == 0, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, IdDigitCount) == 1, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, StripLeadingParityCount) == 2, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, StripTrailingParityCount) == 3, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, IdBitCount) == 4, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, ExpectedBitCount) == 5, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, IdAndFacDelimiter) == 6, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, TerminationCharacter) == 7, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, UseFixedLengthForFacAndId) == 8, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, EnforceExpectedBitCount) == 9, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, StripFacFromId) == 10, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, SendFacAfterStrippingIt) == 11, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, UseIdAndFacDelimiter) == 12, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, DisableKeystrokeTerminationCharacter) == 13, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, EnableContinuousRead) == 14, "ReaderConfigurationBlock1 layout");
static_assert(offsetof(ReaderConfigurationBlock1, DisableKeystroking) == 15, "ReaderConfigurationBlock1 layout");

} // namespace VelProtocol
