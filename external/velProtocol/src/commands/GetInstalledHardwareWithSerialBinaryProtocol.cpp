/*
 * Requests the module flags with one fixed five-byte phrase and unpacks three bytes of the reply
 * into an InstalledHardwareInformation. BuildPhrase supplies the request, and the inherited
 * counters and reply list carry the state between calls. GetResult does no checking of its own, so
 * ValidateResponse has to succeed before it.
 */
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetInstalledHardwareWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetInstalledHardwareWithSerialBinaryProtocol::GetInstalledHardwareWithSerialBinaryProtocol() { }

GetInstalledHardwareWithSerialBinaryProtocol::~GetInstalledHardwareWithSerialBinaryProtocol() = default;

bool GetInstalledHardwareWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    // The test is for inequality, so nothing is expected before the first phrase goes out: counts
    // 0 and 0 give false, 1 and 0 true, 1 and 1 false again.
    return commandPhrasesHandedOut_ != responsePhrasesAdded_;
}

std::vector<uint8_t> GetInstalledHardwareWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x09, 0x05, 0x00, 0x00};
}

void GetInstalledHardwareWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr) {
        Fail("Attempted to get result of GetInstalledHardware before all responses were received", 33);
    }
    if (reply->empty()) {
        Fail("Response phrase is empty", 36);
    }

    if (!Matches(*reply, 0, {0x09, 0x05}) || !Matches(*reply, 10, {0x90, 0x00})) {
        Fail("Invalid response phrase", 40);
    }
}

InstalledHardwareInformation GetInstalledHardwareWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    InstalledHardwareInformation result{};
    // Bit n lands at index n, so 0x05 in byte 6 sets Supported[0] and Supported[2].
    for (int bit = 0; bit < 8; ++bit) {
        result.Supported[bit] = ((reply[6] >> bit) & 1) != 0;
        result.Installed[bit] = ((reply[2] >> bit) & 1) != 0;
    }
    // Byte 6 is used up by the first eight flags, so the last two come from byte 7.
    result.Supported[8] = (reply[7] & 0x01) != 0;
    result.Supported[9] = (reply[7] & 0x02) != 0;
    return result;
}

} // namespace VelProtocol
