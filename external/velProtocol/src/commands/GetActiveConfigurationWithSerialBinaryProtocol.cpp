/*
 * Requests the active configuration over the serial binary protocol and decodes the reply into the
 * shared information record. ValidateResponse has to succeed before GetResult, which reads bytes 2
 * to 7 of the first stored reply directly.
 */
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetActiveConfigurationWithSerialBinaryProtocol";

// Being noreturn, it ends the check at the failing test, so the later tests can use the reply
// pointer.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetActiveConfigurationWithSerialBinaryProtocol::GetActiveConfigurationWithSerialBinaryProtocol() { }

GetActiveConfigurationWithSerialBinaryProtocol::~GetActiveConfigurationWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetActiveConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x09, 0x01, 0x00, 0x00};
}

void GetActiveConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr) {
        Fail("No response received for GetActiveConfiguration command.", 50);
    }
    // Nine bytes are required although decoding stops at byte 7.
    if (reply->size() < 9) {
        Fail("Response too short for GetActiveConfiguration command.", 55);
    }
    if (!Matches(*reply, 0, {0x09, 0x01})) {
        Fail("Invalid ACK data received from reader after GetActiveConfiguration command.", 59);
    }
}

ActiveConfigurationInformation GetActiveConfigurationWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    ActiveConfigurationInformation result{};
    result.FirstValue = reply[2];
    result.ConfigurationCount = reply[3];
    // The high byte comes first: bytes 5 and 6 holding 12 34 give 0x1234. Byte 4 is not decoded.
    result.WordValue = static_cast<uint16_t>((reply[5] << 8) | reply[6]);
    result.LastValue = reply[7];
    return result;
}

} // namespace VelProtocol
