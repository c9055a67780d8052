/*
 * Requests the reader's baud rate code and returns it as an enum value. ValidateResponse checks
 * the ACK byte and the range of the code, while GetResult only asks for a reply long enough to
 * hold it, so validation should come first.
 */
#include "commands/GetBaudRateWithSerialBinaryProtocol.h"

#include <string>
#include <fmt/format.h>
#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetBaudRateWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}

// This overload takes messages built at run time; string literals go to the one above.
[[noreturn]] void Fail(std::string const& message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetBaudRateWithSerialBinaryProtocol::GetBaudRateWithSerialBinaryProtocol() { }

GetBaudRateWithSerialBinaryProtocol::~GetBaudRateWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetBaudRateWithSerialBinaryProtocol::BuildPhrase() { return {0xFA, 0x0D, 0x01, 0x00, 0x00}; }

void GetBaudRateWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("GetBaudRate command response is empty", 44);
    }

    // The ACK is judged before the length, so a lone wrong byte is reported as a bad ACK.
    if ((*reply)[0] != 0x0D) {
        Fail("GetBaudRate command ACK is invalid", 48);
    }
    if (reply->size() < 2) {
        // The missing rate byte is no valid rate either: same report, with
        // "--" standing in for the byte that never came.
        Fail("GetBaudRate command response contains an invalid baud rate 0x--", 55);
    }
    // Codes 0 to 4 pass. The value is printed without padding, so 0A appears as 0xA.
    if ((*reply)[1] >= 5) {
        Fail(fmt::format("GetBaudRate command response contains an invalid baud rate 0x{:X}", (*reply)[1]), 55);
    }
}

SerialReaderBaudRate GetBaudRateWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply
        = RequireFirstResponse(2, kFile, 50, "GetBaudRate command response contains no baud rate byte");
    // The cast does no range check of its own.
    return static_cast<SerialReaderBaudRate>(reply[1]);
}

} // namespace VelProtocol
