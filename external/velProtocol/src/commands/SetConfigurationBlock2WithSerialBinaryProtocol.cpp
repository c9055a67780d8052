/*
 * Packs the block into one 13-byte serial request and checks the acknowledgement afterwards.
 * ValidateResponse is meant to be called once the phrase has been handed out and its reply stored.
 */
#include "commands/SetConfigurationBlock2WithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetConfigurationBlock2WithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetConfigurationBlock2WithSerialBinaryProtocol::SetConfigurationBlock2WithSerialBinaryProtocol(
    ReaderConfigurationBlock2 const& block)
    : block_(block)
{
}

SetConfigurationBlock2WithSerialBinaryProtocol::~SetConfigurationBlock2WithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetConfigurationBlock2WithSerialBinaryProtocol::BuildPhrase()
{
    // The third byte is the block number less one, so block 2 is sent as 0x01.
    std::vector<uint8_t> phrase{0xFA, 0x81, 0x01, 0x00, 0x08};
    std::vector<uint8_t> const bytes = block_.ToVector();
    phrase.insert(phrase.end(), bytes.begin(), bytes.end());
    // Fixes the total at 5 header bytes plus 8 block bytes, in line with the 0x08 length byte,
    // whatever size ToVector returns.
    phrase.resize(13, 0x00);
    return phrase;
}

void SetConfigurationBlock2WithSerialBinaryProtocol::ValidateResponse() const
{
    // Counts phrases handed out, not replies; a missing reply is caught by the null test that
    // follows.
    if (commandPhrasesHandedOut_ != 1) {
        Fail("Attempted to get result of SetConfigurationBlock2 before all responses were received", 37);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("SetConfigurationBlock2 command response was empty.", 40);
    }

    if (!Matches(*reply, 0, {0x81, 0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after SetConfigurationBlock2 command", 43);
    }
}

} // namespace VelProtocol
