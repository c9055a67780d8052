/*
 * Combines a fixed header and the block bytes into one serial request, then tests the reply in
 * stages. The order of those tests decides which error a caller sees: not sent, no reply, or wrong
 * acknowledgement.
 */
#include "commands/SetConfigurationBlock4WithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetConfigurationBlock4WithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetConfigurationBlock4WithSerialBinaryProtocol::SetConfigurationBlock4WithSerialBinaryProtocol(
    ReaderConfigurationBlock4 const& block)
    : block_(block)
{
}

SetConfigurationBlock4WithSerialBinaryProtocol::~SetConfigurationBlock4WithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetConfigurationBlock4WithSerialBinaryProtocol::BuildPhrase()
{
    // Blocks are numbered from zero on the wire, so block 4 is sent as 0x03.
    std::vector<uint8_t> phrase{0xFA, 0x81, 0x03, 0x00, 0x08};
    std::vector<uint8_t> const bytes = block_.ToVector();
    phrase.insert(phrase.end(), bytes.begin(), bytes.end());
    // Keeps the request at 5 + 8 = 13 bytes, so that the data always agrees with the 0x08 length
    // byte.
    phrase.resize(13, 0x00);
    return phrase;
}

void SetConfigurationBlock4WithSerialBinaryProtocol::ValidateResponse() const
{
    if (commandPhrasesHandedOut_ != 1) {
        Fail("Attempted to get result of SetConfigurationBlock4 before all responses were received", 37);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("SetConfigurationBlock4 command response was empty.", 40);
    }

    // The expected bytes carry no block number, so they confirm the write without saying which
    // block it was for.
    if (!Matches(*reply, 0, {0x81, 0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after SetConfigurationBlock4 command", 43);
    }
}

} // namespace VelProtocol
