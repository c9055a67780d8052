/*
 * Builds and checks the fixed-length phrases shared by the Kly36 commands.
 */
#include "commands/Kly36Command.h"

namespace VelProtocol {

Kly36Command::~Kly36Command() = default;

uint16_t Kly36Command::GetResponsePhraseSize() const
{
    return PhraseSize;
}

std::vector<uint8_t> Kly36Command::MakePhrase(std::string const& text)
{
    std::vector<uint8_t> phrase(PhraseSize, '0');
    // Stops at 23 characters so that the last byte stays free for the carriage return; longer text
    // is cut off silently.
    for (size_t i = 0; i < text.size() && i < PhraseSize - 1u; ++i) {
        phrase[i] = static_cast<uint8_t>(text[i]);
    }
    phrase[PhraseSize - 1u] = CarriageReturn;
    return phrase;
}

bool Kly36Command::IsWholePhrase(std::vector<uint8_t> const& reply)
{
    return reply.size() == PhraseSize && reply[PhraseSize - 1u] == CarriageReturn;
}

bool Kly36Command::HasTextAt(std::vector<uint8_t> const& reply, size_t position, std::string const& text)
{
    // The position is tested first because the unsigned subtraction would otherwise wrap to a huge
    // length and let the loop read past the end.
    if (position > reply.size() || reply.size() - position < text.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (reply[position + i] != static_cast<uint8_t>(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace VelProtocol
