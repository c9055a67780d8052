/*
 * Sends a baud rate code in a five-byte frame and checks the three-byte answer one position at a
 * time. The base class hands out the frame and keeps the reply.
 */
#include "commands/SetBaudRateWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetBaudRateWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetBaudRateWithSerialBinaryProtocol::SetBaudRateWithSerialBinaryProtocol(SerialReaderBaudRate code)
    : code_(code)
{
}

SetBaudRateWithSerialBinaryProtocol::~SetBaudRateWithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetBaudRateWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0D, 0x81, static_cast<uint8_t>(code_), 0x00};
}

void SetBaudRateWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // Has to come first, since the next test reads byte 0 directly.
    if (reply == nullptr || reply->empty()) {
        Fail("SetBaudRate command response is empty", 43);
    }

    if ((*reply)[0] != 0x0D) {
        Fail("Invalid ACK data received from reader after SetBaudRate command", 47);
    }
    // Separate tests give separate messages: 0D alone fails here, while 0D 90 or 0D 90 01 passes
    // here and is reported as a failed command below.
    if (!Matches(*reply, 1, {0x90})) {
        Fail("Invalid response code received from reader after SetBaudRate command", 51);
    }
    if (!Matches(*reply, 2, {0x00})) {
        Fail("SetBaudRate command failed", 55);
    }
}

} // namespace VelProtocol
