/*
 * Requests the LUID with one fixed phrase, checks the framing of the reply and picks the eight
 * data bytes out of it in a changed order. GetResult reads the first stored reply directly, so
 * ValidateResponse must have passed before.
 */
#include "commands/GetLuidWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetLuidWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetLuidWithSerialBinaryProtocol::GetLuidWithSerialBinaryProtocol() { }

GetLuidWithSerialBinaryProtocol::~GetLuidWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetLuidWithSerialBinaryProtocol::BuildPhrase() { return {0xFA, 0x05, 0x00, 0x00, 0x08}; }

void GetLuidWithSerialBinaryProtocol::ValidateResponse() const
{
    // Exactly one reply is accepted; a second one fails here as well.
    if (responsePhrasesAdded_ != 1) {
        Fail("Attempted to get result of GetLuid before all responses were received.", 33);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("Empty response has been received after GetLuid command.", 36);
    }

    // 11 is one acknowledge byte, eight data bytes and the two-byte trailer at 9. Testing the size
    // first keeps the index access in range.
    if (reply->size() != 11 || (*reply)[0] != 0x05 || !Matches(*reply, 9, {0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after GetLuid command", 39);
    }
}

LuidResponseInformation GetLuidWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    LuidResponseInformation result{};
    // Positions start at 1 to skip the acknowledge; Luid[4] comes from byte 8 and Luid[7] from
    // byte 5.
    uint8_t const order[8] = {1, 2, 3, 4, 8, 7, 6, 5};
    for (size_t i = 0; i < 8; ++i) {
        result.Luid[i] = reply[order[i]];
    }
    return result;
}

} // namespace VelProtocol
