/*
 * Asks for the beeper volume in the serial binary protocol and decodes the two-byte answer.
 * BuildPhrase supplies the fixed request, ValidateResponse checks the first stored reply and
 * GetResult picks the volume out of it. GetResult makes no checks of its own, so ValidateResponse
 * must have passed first.
 */
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetBeeperVolumeWithSerialBinaryProtocol";

// The function name in the exception is fixed, so this helper suits ValidateResponse alone.
[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetBeeperVolumeWithSerialBinaryProtocol::GetBeeperVolumeWithSerialBinaryProtocol() { }

GetBeeperVolumeWithSerialBinaryProtocol::~GetBeeperVolumeWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetBeeperVolumeWithSerialBinaryProtocol::BuildPhrase() { return {0xFA, 0x0C, 0x06, 0x00, 0x00}; }

void GetBeeperVolumeWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr) {
        Fail("Attempted to get result of GetBeeperVolume before all responses were received", 32);
    }
    // Comes before the acknowledge test, which reads byte 0.
    if (reply->empty()) {
        Fail("Response phrase is empty", 35);
    }

    // The volume byte must be there as well as the acknowledge.
    if ((*reply)[0] != 0x0C || reply->size() < 2) {
        Fail("Invalid response phrase", 38);
    }
}

BeepVolume GetBeeperVolumeWithSerialBinaryProtocol::GetResult() const
{
    return static_cast<BeepVolume>(responsePhrases_.front()[1]);
}

} // namespace VelProtocol
