/*
 * Keeps the bookkeeping for commands that send one frame and read one reply: two counters tell
 * whether a phrase or a reply is still due, and the stored reply is handed back for validation.
 */
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

SerialBinaryCommand::~SerialBinaryCommand() = default;

bool SerialBinaryCommand::HasCommandPhrase() const { return commandPhrasesHandedOut_ < 1; }

std::vector<uint8_t> SerialBinaryCommand::NextCommandPhrase()
{
    // Built before the count moves, so BuildPhrase sees index 0 for the first phrase.
    std::vector<uint8_t> phrase = BuildPhrase();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SerialBinaryCommand::AddResponsePhrase(std::vector<uint8_t> const& response) { StoreResponsePhrase(response); }

bool SerialBinaryCommand::ExpectsResponsePhrase() const { return responsePhrasesAdded_ < 1; }

uint16_t SerialBinaryCommand::GetResponsePhraseSize() const { return 8; }

std::vector<uint8_t> const* SerialBinaryCommand::FirstResponse() const
{
    return responsePhrases_.empty() ? nullptr : &responsePhrases_.front();
}

bool SerialBinaryCommand::Matches(
    std::vector<uint8_t> const& reply, size_t offset, std::initializer_list<uint8_t> bytes)
{
    // Two bytes at offset 8 need ten in the reply; nine return false before any indexing.
    if (reply.size() < offset + bytes.size()) {
        return false;
    }
    size_t at = offset;
    for (uint8_t const expected : bytes) {
        if (reply[at++] != expected) {
            return false;
        }
    }
    return true;
}

} // namespace VelProtocol
