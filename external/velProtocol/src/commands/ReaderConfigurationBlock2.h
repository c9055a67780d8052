#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelProtocol {

#pragma pack(push, 1)

/// Configuration block 2 of a reader configuration: 8 bytes on the wire,
/// one byte per field in memory. Fields narrower than a byte keep their value
/// in the low bits; a flag holds 0 or 1, and any other value is left for the
/// range checks to refuse. Fields named only with underscores are reserved
/// and carried through like the others.
struct ReaderConfigurationBlock2 {
    /// Wire byte 0.
    uint8_t _ = 0;
    /// Wire byte 1.
    uint8_t __ = 0;
    /// Wire byte 2.
    uint8_t DataHoldTime = 0;
    /// Wire byte 3.
    uint8_t LockOutTime = 0;
    /// Wire byte 4.
    uint8_t KeyPressTime = 0;
    /// Wire byte 5.
    uint8_t KeyReleaseTime = 0;
    /// Flag: wire byte 6, bit 0.
    uint8_t ___ = 0;
    /// Flag: wire byte 6, bit 1.
    uint8_t EnableIdExtendedPrecision = 0;
    /// Flag: wire byte 6, bit 2.
    uint8_t UseLowercaseHex = 0;
    /// Flag: wire byte 6, bit 3.
    uint8_t EnableProxProEmulation = 0;
    /// Flag: wire byte 6, bit 4.
    uint8_t EnableHexadecimalId = 0;
    /// Flag: wire byte 6, bit 5.
    uint8_t EnableHexadecimalFac = 0;
    /// Flag: wire byte 6, bit 6.
    uint8_t UseIndividualIdAndFacNumberFormats = 0;
    /// Flag: wire byte 6, bit 7.
    uint8_t UseNumericKeypad = 0;
    /// 4 bits: wire byte 7, bits 0-3.
    uint8_t ____ = 0;
    /// Flag: wire byte 7, bit 4.
    uint8_t ReaderSupportsReverseAllBytes = 0;
    /// Flag: wire byte 7, bit 5.
    uint8_t ReaderSupportsAsciiExtended = 0;
    /// Flag: wire byte 7, bit 6.
    uint8_t ReaderSupportsExtendedMode = 0;
    /// Flag: wire byte 7, bit 7.
    uint8_t EnableTalvernMode = 0;

    /// Decodes the block from the first 8 bytes of `data`. Throws
    /// ProtocolException, naming `commandName` when given, when `data` is
    /// shorter.
    static ReaderConfigurationBlock2 FromVector(std::vector<uint8_t> const& data, std::string const& commandName = std::string());
    /// The 8 wire bytes; only each field's own bits reach the wire.
    std::vector<uint8_t> ToVector() const;
    /// Appends one line "<label><decimal value>\n" per printed field.
    std::string ToString(std::string text) const;

    bool operator==(ReaderConfigurationBlock2 const& other) const;
    bool operator!=(ReaderConfigurationBlock2 const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfigurationBlock2) == 19, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, _) == 0, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, __) == 1, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, DataHoldTime) == 2, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, LockOutTime) == 3, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, KeyPressTime) == 4, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, KeyReleaseTime) == 5, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, ___) == 6, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, EnableIdExtendedPrecision) == 7, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, UseLowercaseHex) == 8, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, EnableProxProEmulation) == 9, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, EnableHexadecimalId) == 10, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, EnableHexadecimalFac) == 11, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, UseIndividualIdAndFacNumberFormats) == 12, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, UseNumericKeypad) == 13, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, ____) == 14, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, ReaderSupportsReverseAllBytes) == 15, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, ReaderSupportsAsciiExtended) == 16, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, ReaderSupportsExtendedMode) == 17, "ReaderConfigurationBlock2 layout");
static_assert(offsetof(ReaderConfigurationBlock2, EnableTalvernMode) == 18, "ReaderConfigurationBlock2 layout");

} // namespace VelProtocol
