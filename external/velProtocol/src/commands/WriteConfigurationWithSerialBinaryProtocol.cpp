/*
 * Builds the one command that stores the reader's configuration and checks the first reply kept
 * for it. ValidateResponse() needs the exchange to have taken place, since a missing reply throws
 * just like an empty one.
 */
#include "commands/WriteConfigurationWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "WriteConfigurationWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

WriteConfigurationWithSerialBinaryProtocol::WriteConfigurationWithSerialBinaryProtocol(bool writeLuidToFlash)
    : writeLuidToFlash_(writeLuidToFlash)
{
}

WriteConfigurationWithSerialBinaryProtocol::~WriteConfigurationWithSerialBinaryProtocol() = default;

std::vector<uint8_t> WriteConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    // The flag changes the third byte only: FA 02 80 00 00 when it is set, FA 02 00 00 00 when it
    // is not.
    return {0xFA, 0x02, static_cast<uint8_t>(writeLuidToFlash_ ? 0x80 : 0x00), 0x00, 0x00};
}

void WriteConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // Fail() does not return, so below this test reply is non-null and holds at least one byte.
    if (reply == nullptr || reply->empty()) {
        Fail("Empty response has been received from reader after WriteConfiguration command", 40);
    }

    if (reply->size() != 2 || !Matches(*reply, 0, {0x90, 0x00})) {
        Fail("Invalid response has been received from reader after WriteConfiguration command", 44);
    }
}

} // namespace VelProtocol
