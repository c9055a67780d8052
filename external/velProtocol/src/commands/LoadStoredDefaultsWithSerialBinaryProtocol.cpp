/*
 * Supplies the request bytes for loading the stored defaults and checks the acknowledgement,
 * leaving the storing of replies to the base class. ValidateResponse needs exactly one counted
 * reply.
 */
#include "commands/LoadStoredDefaultsWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "LoadStoredDefaultsWithSerialBinaryProtocol";

// Reports the line number handed in, not its own, and names ValidateResponse as the throwing
// function. Being noreturn, it ends the check at the first failure, so the reply pointer is not
// null once the tests below have passed.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

LoadStoredDefaultsWithSerialBinaryProtocol::LoadStoredDefaultsWithSerialBinaryProtocol() { }

LoadStoredDefaultsWithSerialBinaryProtocol::~LoadStoredDefaultsWithSerialBinaryProtocol() = default;

std::vector<uint8_t> LoadStoredDefaultsWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x03, 0x00, 0x00, 0x00};
}

void LoadStoredDefaultsWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrasesAdded_ != 1) {
        Fail("LoadStoredDefaults did not get response data to validate response.", 34);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("LoadStoredDefaults command response was empty.", 37);
    }

    if (!Matches(*reply, 0, {0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after LoadStoredDefaults command", 40);
    }
}

} // namespace VelProtocol
