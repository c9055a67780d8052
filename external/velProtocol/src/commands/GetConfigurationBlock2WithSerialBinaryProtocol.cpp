/*
 * Requests an 8-byte block and unwraps it from a reply that has a leading byte and a trailing
 * status word. ValidateResponse() must pass before GetResult(), which cuts the block out without
 * checking anything.
 */
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetConfigurationBlock2WithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetConfigurationBlock2WithSerialBinaryProtocol::GetConfigurationBlock2WithSerialBinaryProtocol() { }

GetConfigurationBlock2WithSerialBinaryProtocol::~GetConfigurationBlock2WithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetConfigurationBlock2WithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x01, 0x01, 0x00, 0x08};
}

void GetConfigurationBlock2WithSerialBinaryProtocol::ValidateResponse() const
{
    // Exactly one request must have gone out before the reply is judged.
    if (commandPhrasesHandedOut_ != 1) {
        Fail("Attempted to get result of Get Configuration block 2 before all responses were received", 33);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("Get Configuration block 2 command response was empty.", 36);
    }

    // The status word is looked for at offset 9, right behind the leading 01 and the block in
    // bytes 1 to 8.
    if ((*reply)[0] != 0x01 || !Matches(*reply, 9, {0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after Get Configuration block 2 command", 39);
    }
}

ReaderConfigurationBlock2 GetConfigurationBlock2WithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // The end iterator is exclusive, so bytes 1 to 8 are copied; the reply must hold at least 9
    // bytes.
    return ReaderConfigurationBlock2::FromVector(std::vector<uint8_t>(reply.begin() + 1, reply.begin() + 9));
}

} // namespace VelProtocol
