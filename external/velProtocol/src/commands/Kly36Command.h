#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Base of the Kly36 commands. A Kly36 reader speaks 24-character ASCII
/// phrases in both directions: byte 0 is the command letter (a reply starts
/// with "R", or "E" for an error packet), then the command's letters and
/// digits padded with "0", and a carriage return in byte 23.
class Kly36Command : public Command {
public:
    /// Bytes in every request and every reply.
    static constexpr uint16_t PhraseSize = 24;

    ~Kly36Command() override;

    /// 24.
    uint16_t GetResponsePhraseSize() const override;

protected:
    static constexpr uint8_t CarriageReturn = 0x0D;

    /// The text, then "0" up to byte 22, then the carriage return. The text
    /// must be shorter than 24 characters.
    static std::vector<uint8_t> MakePhrase(std::string const& text);
    /// True when the reply is a whole phrase: 24 bytes ending in a carriage return.
    static bool IsWholePhrase(std::vector<uint8_t> const& reply);
    /// True when the reply holds the text from byte `position` on.
    static bool HasTextAt(std::vector<uint8_t> const& reply, size_t position, std::string const& text);
};

} // namespace VelProtocol
