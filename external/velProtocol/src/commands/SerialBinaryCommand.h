#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Base of the commands that speak the SerialBinary wire protocol: frames of
/// class byte 0xFA, instruction, P1, P2, P3 and optional data, answered with an
/// acknowledge, data and a status word.
///
/// The serial line delivers whatever the reader sent within the receive window,
/// so every reply may be shorter or longer than expected, or empty; each command
/// tests the lengths and positions it relies on in ValidateResponse.
///
/// The slots default to one phrase and one reply; commands with more phrases
/// override them.
class SerialBinaryCommand : public Command {
public:
    ~SerialBinaryCommand() override;

    /// True while no phrase was handed out.
    bool HasCommandPhrase() const override;
    /// Counts the phrase and returns BuildPhrase().
    std::vector<uint8_t> NextCommandPhrase() override;
    /// Stores a copy of the reply and counts it.
    void AddResponsePhrase(std::vector<uint8_t> const& response) override;
    /// True while no reply was added.
    bool ExpectsResponsePhrase() const override;
    uint16_t GetResponsePhraseSize() const override;

protected:
    /// The frame for the phrase about to be handed out (index = phrases sent).
    virtual std::vector<uint8_t> BuildPhrase() = 0;

    /// The first stored reply, or null when none is stored.
    std::vector<uint8_t> const* FirstResponse() const;
    /// True when the reply holds exactly these bytes from the offset on; a reply
    /// too short to hold them does not match.
    static bool Matches(std::vector<uint8_t> const& reply, size_t offset, std::initializer_list<uint8_t> bytes);
    /// The first stored reply for a getter: when there is none, or it is shorter
    /// than the bytes the getter reads, throws the message (function "GetResult")
    /// instead of reading past it, whether or not ValidateResponse ran.
    std::vector<uint8_t> const& RequireFirstResponse(
        size_t length, char const* file, int line, char const* message) const;
};

} // namespace VelProtocol
