/*
 * Builds one request that copies a stored configuration and checks that the reader's answer echoes
 * it. The source and destination given to the constructor are turned into a direction letter, both
 * when the phrase is built and again when the reply is checked. A caller takes the phrase, adds
 * the reply and then calls ValidateResponse.
 */
#include "commands/CopyConfigurationWithKly36Protocol.h"

#include <stdexcept>
#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

CopyConfigurationWithKly36Protocol::CopyConfigurationWithKly36Protocol(ConfigurationLocation source,
                                                                       ConfigurationLocation destination)
    : source_(source), destination_(destination)
{
}

CopyConfigurationWithKly36Protocol::~CopyConfigurationWithKly36Protocol() = default;

bool CopyConfigurationWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> CopyConfigurationWithKly36Protocol::NextCommandPhrase()
{
    // The letter is worked out before the counter moves, so an unsupported pair throws with
    // HasCommandPhrase still true.
    std::string const text{'F', static_cast<char>(DirectionLetter())};
    ++commandPhrasesHandedOut_;
    return MakePhrase(text);
}

void CopyConfigurationWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool CopyConfigurationWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void CopyConfigurationWithKly36Protocol::ValidateResponse() const
{
    // The size test comes first because the bytes below are read by index.
    if (responsePhrases_.empty() || responsePhrases_.front().size() != PhraseSize) {
        throw ProtocolException("CopyConfiguration Kly36 command response is invalid.",
                                "CopyConfigurationWithKly36Protocol", 42, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    uint8_t const letter = DirectionLetter();
    // For a copy from 1 to 0 the request text is FR, so the reply must start with RR0 and end in a
    // carriage return.
    if (reply[0] != 'R' || reply[1] != letter || reply[2] != '0' || reply[PhraseSize - 1u] != CarriageReturn) {
        throw ProtocolException("CopyConfiguration Kly36 command response is invalid.",
                                "CopyConfigurationWithKly36Protocol", 50, "ValidateResponse");
    }
}

uint8_t CopyConfigurationWithKly36Protocol::DirectionLetter() const
{
    uint8_t const source = static_cast<uint8_t>(source_);
    uint8_t const destination = static_cast<uint8_t>(destination_);
    if (source == 2 && destination == 0) {
        return 'D';
    }
    if (source == 1 && destination == 0) {
        return 'R';
    }
    if (source == 0 && destination == 1) {
        return 'W';
    }
    throw std::invalid_argument("Invalid source and destination combination");
}

} // namespace VelProtocol
