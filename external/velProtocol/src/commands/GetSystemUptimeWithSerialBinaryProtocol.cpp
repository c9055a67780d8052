/*
 * Asks for the uptime with one fixed phrase and decodes a binary reply framed by an acknowledge
 * and a status word. ValidateResponse must pass before GetResult is called, since GetResult reads
 * the stored reply without checks.
 */
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetSystemUptimeWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetSystemUptimeWithSerialBinaryProtocol::GetSystemUptimeWithSerialBinaryProtocol() { }

GetSystemUptimeWithSerialBinaryProtocol::~GetSystemUptimeWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetSystemUptimeWithSerialBinaryProtocol::BuildPhrase() { return {0xFA, 0x09, 0x06, 0x00, 0x00}; }

void GetSystemUptimeWithSerialBinaryProtocol::ValidateResponse() const
{
    if (commandPhrasesHandedOut_ != 1) {
        Fail("Attempted to get result of Get System Uptime before all responses were received", 33);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("Response phrase is empty", 37);
    }

    // The two matches frame the value: 09 06 at bytes 0 and 1, the uptime at 2 to 5, and 90 00 at
    // 6 and 7.
    if (!Matches(*reply, 0, {0x09, 0x06}) || !Matches(*reply, 6, {0x90, 0x00})) {
        Fail("Invalid response phrase", 42);
    }
}

uint32_t GetSystemUptimeWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // Least significant byte first: 09 06 10 0E 00 00 90 00 gives 0x0E10, or 3600.
    return static_cast<uint32_t>(reply[2]) | (static_cast<uint32_t>(reply[3]) << 8)
        | (static_cast<uint32_t>(reply[4]) << 16) | (static_cast<uint32_t>(reply[5]) << 24);
}

} // namespace VelProtocol
