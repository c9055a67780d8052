/*
 * Sends one text phrase that sounds the beeper and later checks the reply for the same letter. The
 * inherited Execute loop takes the phrase and stores the reply, and ValidateResponse is called
 * after that. The letter comes from DurationLetter both when sending and when checking, so the two
 * cannot disagree.
 */
#include "commands/BeepWithKly36Protocol.h"

#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

BeepWithKly36Protocol::BeepWithKly36Protocol(uint8_t count, BEEP_DURATION duration)
    : count_(count), duration_(duration)
{
}

BeepWithKly36Protocol::~BeepWithKly36Protocol() = default;

bool BeepWithKly36Protocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> BeepWithKly36Protocol::NextCommandPhrase()
{
    // The count becomes a single character, so it must be 0 to 9 to be a digit: a long beep with
    // count 3 gives "BL3".
    std::string text{'B', static_cast<char>(DurationLetter()), static_cast<char>('0' + count_)};
    ++commandPhrasesHandedOut_;
    return MakePhrase(text);
}

void BeepWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool BeepWithKly36Protocol::ExpectsResponsePhrase() const
{
    // Looks at the stored replies, not at a counter, so it also tells ValidateResponse whether the
    // exchange has taken place.
    return responsePhrases_.empty();
}

void BeepWithKly36Protocol::ValidateResponse() const
{
    if (ExpectsResponsePhrase()) {
        throw ProtocolException("Response validation of Beep command cannot occur until the command is finished.",
                                "BeepWithKly36Protocol", 50, "ValidateResponse");
    }
    if (responsePhrases_.empty()) {
        throw ProtocolException(
            "Response validation of Beep command failed because no response was received from the reader.",
            "BeepWithKly36Protocol", 56, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    if (reply.empty()) {
        throw ProtocolException("Empty response from reader beep command.", "BeepWithKly36Protocol", 62,
                                "ValidateResponse");
    }
    // A short beep must be answered with "RS"; "RL" is refused even though it is well formed.
    if (!IsWholePhrase(reply) || reply[0] != 'R' || reply[1] != DurationLetter()) {
        throw ProtocolException("Invalid response from reader beep command.", "BeepWithKly36Protocol", 68,
                                "ValidateResponse");
    }
}

uint8_t BeepWithKly36Protocol::DurationLetter() const
{
    return static_cast<uint8_t>(duration_) == 1 ? 'L' : 'S';
}

} // namespace VelProtocol
