/*
 * Sends the beeper volume in a six-byte frame and checks the start of the reply. The base class
 * hands out the frame and stores the answer for ValidateResponse.
 */
#include "commands/SetBeeperVolumeWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetBeeperVolumeWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

SetBeeperVolumeWithSerialBinaryProtocol::SetBeeperVolumeWithSerialBinaryProtocol(BeepVolume volume)
    : volume_(volume)
{
}

SetBeeperVolumeWithSerialBinaryProtocol::~SetBeeperVolumeWithSerialBinaryProtocol() = default;

std::vector<uint8_t> SetBeeperVolumeWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0C, 0x86, static_cast<uint8_t>(volume_), 0x00, 0x00};
}

void SetBeeperVolumeWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // An empty reply gets its own message instead of counting as a mismatch.
    if (reply == nullptr || reply->empty()) {
        Fail("SetBeeperVolume command response was empty.", 32);
    }

    // Only the first three bytes are compared, so longer replies pass if they start this way.
    if (!Matches(*reply, 0, {0x0C, 0x90, 0x00})) {
        Fail("Invalid response received", 39);
    }
}

} // namespace VelProtocol
