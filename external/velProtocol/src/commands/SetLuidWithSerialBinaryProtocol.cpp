/*
 * Sets the LUID in two exchanges, a fixed header and then the bare LUID bytes, with both replies
 * checked together at the end. commandPhrasesHandedOut_ selects the phrase, and ValidateResponse()
 * throws unless both replies were added before it is called.
 */
#include "commands/SetLuidWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetLuidWithSerialBinaryProtocol";
constexpr int kPhraseCount = 2;

// The reported line is the fixed number given by the caller, so it does not follow the code when
// lines move.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetLuidWithSerialBinaryProtocol::SetLuidWithSerialBinaryProtocol(uint16_t luid)
    : luid_(luid)
{
}

SetLuidWithSerialBinaryProtocol::~SetLuidWithSerialBinaryProtocol() = default;

bool SetLuidWithSerialBinaryProtocol::HasCommandPhrase() const { return commandPhrasesHandedOut_ < kPhraseCount; }

bool SetLuidWithSerialBinaryProtocol::ExpectsResponsePhrase() const { return responsePhrasesAdded_ < kPhraseCount; }

std::vector<uint8_t> SetLuidWithSerialBinaryProtocol::BuildPhrase()
{
    if (commandPhrasesHandedOut_ == 0) {
        return {0xFA, 0x06, 0x00, 0x00, 0x02};
    }
    // A LUID of 0x1234 goes out as 34 12.
    return {static_cast<uint8_t>(luid_ & 0xFF), static_cast<uint8_t>(luid_ >> 8)};
}

void SetLuidWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrasesAdded_ != kPhraseCount) {
        Fail("Attempted to get result of SetLuid before all responses were received", 45);
    }
    // Guards the indexing below, which reads byte 0 of the first reply.
    if (responsePhrases_.size() < 2 || responsePhrases_[0].empty() || responsePhrases_[1].empty()) {
        Fail("Empty response has been received from reader after SetLuid command", 49);
    }
    uint8_t const acknowledge = responsePhrases_[0][0];
    // Tested before the general check so that a timeout gets its own message; 0x6B would otherwise
    // be reported as an invalid ACK.
    if (acknowledge == 0x6B) {
        Fail("Reader reports a timeout error (no followup within 100ms => 0x6B) after sending SetLuid command", 56);
    }
    if (acknowledge != 0x06) {
        Fail("Invalid ACK received from reader after SetLuid command", 58);
    }
    if (!Matches(responsePhrases_[1], 0, {0x90, 0x00})) {
        Fail("Invalid response received from reader after sending LUID data", 63);
    }
}

} // namespace VelProtocol
