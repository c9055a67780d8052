/*
 * Supplies the request bytes for a single serial exchange and checks the stored reply. The
 * acknowledgement is a fixed sequence that does not repeat the parameter, so it cannot show which
 * value the reader took.
 */
#include "commands/SetCardAnalyzerControlWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetCardAnalyzerControlWithSerialBinaryProtocol";

// Being noreturn, it ends ValidateResponse at the failed test, so the reply pointer is
// dereferenced only when it is not null.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetCardAnalyzerControlWithSerialBinaryProtocol::SetCardAnalyzerControlWithSerialBinaryProtocol(
    CardAnalyzerControlParameter parameter)
    : parameter_(parameter)
{
}

SetCardAnalyzerControlWithSerialBinaryProtocol::~SetCardAnalyzerControlWithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetCardAnalyzerControlWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0C, 0x88, static_cast<uint8_t>(parameter_), 0x00};
}

void SetCardAnalyzerControlWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("Empty response has been received from reader after SetCardAnalyzerControl command", 33);
    }

    // Compares from offset 0, with the same three bytes for every parameter value.
    if (!Matches(*reply, 0, {0x0C, 0x90, 0x00})) {
        Fail("Invalid ACK data has been received from reader after SetCardAnalyzerControl command", 37);
    }
}

} // namespace VelProtocol
