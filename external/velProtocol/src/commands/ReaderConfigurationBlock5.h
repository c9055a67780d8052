#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelProtocol {

#pragma pack(push, 1)

/// Configuration block 5 of a reader configuration: 8 bytes on the wire, all
/// whole bytes but the card type, which takes two. Fields named only with
/// underscores are reserved and carried through like the others.
struct ReaderConfigurationBlock5 {
    /// Wire byte 0.
    uint8_t DisableCardConfiguration = 0;
    /// Wire bytes 1 (low) and 2 (high).
    uint16_t CardType = 0;
    /// Wire byte 3.
    uint8_t SetHighPriorityCardType = 0;
    /// Wire byte 4.
    uint8_t CarrowindCompatibilityCharacter = 0;
    /// Wire byte 5.
    uint8_t CarrowindCharacterCount = 0;
    /// Wire byte 6.
    uint8_t _ = 0;
    /// Wire byte 7.
    uint8_t __ = 0;

    /// Decodes the block from the first 8 bytes of `data`. Throws
    /// ProtocolException, naming `commandName` when given, when `data` is
    /// shorter.
    static ReaderConfigurationBlock5 FromVector(std::vector<uint8_t> const& data,
                                                std::string const& commandName = std::string());
    /// The 8 wire bytes.
    std::vector<uint8_t> ToVector() const;
    /// Appends one line "<label><decimal value>\n" per field.
    std::string ToString(std::string text) const;

    bool operator==(ReaderConfigurationBlock5 const& other) const;
    bool operator!=(ReaderConfigurationBlock5 const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(ReaderConfigurationBlock5) == 8, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, DisableCardConfiguration) == 0, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, CardType) == 1, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, SetHighPriorityCardType) == 3, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, CarrowindCompatibilityCharacter) == 4,
              "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, CarrowindCharacterCount) == 5, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, _) == 6, "ReaderConfigurationBlock5 layout");
static_assert(offsetof(ReaderConfigurationBlock5, __) == 7, "ReaderConfigurationBlock5 layout");

} // namespace VelProtocol
