/*
 * Builds the five-byte frame that selects a configuration and checks the reader's answer to it.
 * The base class counts the phrase and stores the reply, which ValidateResponse then reads.
 */
#include "commands/SetActiveConfigurationWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetActiveConfigurationWithSerialBinaryProtocol";

// Does not return, so code after a failed null test can dereference the reply.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetActiveConfigurationWithSerialBinaryProtocol::SetActiveConfigurationWithSerialBinaryProtocol(uint8_t configuration)
    : configuration_(configuration)
{
}

SetActiveConfigurationWithSerialBinaryProtocol::~SetActiveConfigurationWithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetActiveConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x09, 0x81, configuration_, 0x00};
}

void SetActiveConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    // Refuses to validate until the single phrase was handed out.
    if (commandPhrasesHandedOut_ != 1) {
        Fail("Attempted to get result of SetActiveConfiguration before all responses were received", 34);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("SetActiveConfiguration command response was empty.", 37);
    }

    // The status sits at bytes 8 and 9, so a reply under ten bytes fails; bytes 2 to 7 are not
    // compared.
    if (!Matches(*reply, 0, {0x09, 0x81}) || !Matches(*reply, 8, {0x90, 0x00})) {
        Fail("Invalid ACK data received from reader after SetActiveConfiguration command", 40);
    }
}

} // namespace VelProtocol
