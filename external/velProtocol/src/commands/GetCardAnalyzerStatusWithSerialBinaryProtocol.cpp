/*
 * Supplies the fixed status request and interprets its one reply. ValidateResponse() has to
 * succeed before GetResult() is called, because the decoding step repeats none of the checks.
 */
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetCardAnalyzerStatusWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetCardAnalyzerStatusWithSerialBinaryProtocol::GetCardAnalyzerStatusWithSerialBinaryProtocol() { }

GetCardAnalyzerStatusWithSerialBinaryProtocol::~GetCardAnalyzerStatusWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetCardAnalyzerStatusWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0C, 0x08, 0x00, 0x00};
}

void GetCardAnalyzerStatusWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // Fail() does not return, so the reply can be dereferenced freely below.
    if (reply == nullptr || reply->empty()) {
        Fail("No response has been received.", 33);
    }

    // The exact size is tested first, which keeps the index reads in range; the status word sits
    // at offset 3, after the two value bytes.
    if (reply->size() != 5 || (*reply)[0] != 0x0C || !Matches(*reply, 3, {0x90, 0x00})) {
        Fail("Invalid response packet received for GetCardAnalyzerStatus command.", 37);
    }
}

CardAnalyzerStatus GetCardAnalyzerStatusWithSerialBinaryProtocol::GetResult() const
{
    // Needs a stored reply of at least three bytes, since front() on an empty list is undefined. A
    // reply 0C 01 02 90 00 yields 0x0201.
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    return static_cast<CardAnalyzerStatus>(reply[1] | (reply[2] << 8));
}

} // namespace VelProtocol
