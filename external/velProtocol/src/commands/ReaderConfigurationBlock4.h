#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelProtocol {

#pragma pack(push, 1)

/// Configuration block 4 of a reader configuration: 8 bytes on the wire,
/// one byte per field in memory. Fields narrower than a byte keep their value
/// in the low bits; a flag holds 0 or 1, and any other value is left for the
/// range checks to refuse. Fields named only with underscores are reserved
/// and carried through like the others.
struct ReaderConfigurationBlock4 {
    /// Wire byte 0.
    uint8_t LargeStripLeadingParityCount = 0;
    /// Wire byte 1.
    uint8_t LargeStripTrailingParityCount = 0;
    /// Flag: wire byte 2, bit 0.
    uint8_t UseIndividualIdAndFacFixedLengths = 0;
    /// Flag: wire byte 2, bit 1.
    uint8_t UseFixedLengthFac = 0;
    /// Flag: wire byte 2, bit 2.
    uint8_t UseFixedLengthId = 0;
    /// 5 bits: wire byte 2, bits 3-7.
    uint8_t _ = 0;
    /// Wire byte 3.
    uint8_t CfgRb3 = 0;
    /// Wire byte 4.
    uint8_t CfgRb4 = 0;
    /// Flag: wire byte 5, bit 0.
    uint8_t __ = 0;
    /// Flag: wire byte 5, bit 1.
    uint8_t EnableFacExtendedPrecision = 0;
    /// 6 bits: wire byte 5, bits 2-7.
    uint8_t ___ = 0;
    /// Flag: wire byte 6, bit 0.
    uint8_t ____ = 0;
    /// Flag: wire byte 6, bit 1.
    uint8_t AzertyKeyboardShift = 0;
    /// 6 bits: wire byte 6, bits 2-7.
    uint8_t _____ = 0;
    /// Wire byte 7.
    uint8_t EnableExtendedMode = 0;

    /// Decodes the block from the first 8 bytes of `data`. Throws
    /// ProtocolException, naming `commandName` when given, when `data` is
    /// shorter.
    static ReaderConfigurationBlock4 FromVector(std::vector<uint8_t> const& data, std::string const& commandName = std::string());
    /// The 8 wire bytes; only each field's own bits reach the wire.
    std::vector<uint8_t> ToVector() const;
    /// Appends one line "<label><decimal value>\n" per printed field.
    std::string ToString(std::string text) const;

    bool operator==(ReaderConfigurationBlock4 const& other) const;
    bool operator!=(ReaderConfigurationBlock4 const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfigurationBlock4) == 15, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, LargeStripLeadingParityCount) == 0, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, LargeStripTrailingParityCount) == 1, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, UseIndividualIdAndFacFixedLengths) == 2, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, UseFixedLengthFac) == 3, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, UseFixedLengthId) == 4, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, _) == 5, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, CfgRb3) == 6, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, CfgRb4) == 7, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, __) == 8, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, EnableFacExtendedPrecision) == 9, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, ___) == 10, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, ____) == 11, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, AzertyKeyboardShift) == 12, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, _____) == 13, "ReaderConfigurationBlock4 layout");
static_assert(offsetof(ReaderConfigurationBlock4, EnableExtendedMode) == 14, "ReaderConfigurationBlock4 layout");

} // namespace VelProtocol
