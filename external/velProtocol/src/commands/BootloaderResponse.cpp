/*
 * Splits a bootloader reply into a return code and a waiting time, refusing anything malformed in
 * the constructor, so an object that exists holds checked values.
 */
#include "commands/BootloaderResponse.h"

#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "BootloaderResponse";
constexpr char const* kFunction = "BootloaderResponse";
} // namespace

BootloaderResponse::BootloaderResponse(std::vector<uint8_t> const& reply)
{
    // The exact length is settled first, which makes the fixed indexes below valid.
    if (reply.size() != 8) {
        throw ProtocolException("Bootloader response must be 8 bytes long. Got " + std::to_string(reply.size()), kFile,
                                27, kFunction);
    }
    if (reply[0] != 0x01) {
        throw ProtocolException("Bootloader response must start with 0x01. Got " + std::to_string(reply[0]), kFile, 32,
                                kFunction);
    }
    returnCode_ = reply[1];
    delayClass_ = reply[2];
    // Error codes pass this check too; only unknown ones throw, so callers must still look at
    // GetReturnCode.
    if (returnCode_ != '.' && returnCode_ != '2' && returnCode_ != '4' && returnCode_ != 'E') {
        throw ProtocolException("Invalid return code " + std::to_string(returnCode_), kFile, 42, kFunction);
    }
    switch (delayClass_) {
    case '>':
        delayMilliseconds_ = 2;
        break;
    case 'W':
        // The reply carries its own delay here, low byte first: 0x2C 0x01 gives 0x012C, or 300 ms.
        delayMilliseconds_ = static_cast<uint16_t>(reply[3] | (reply[4] << 8));
        break;
    case 0x00:
    case ';':
        delayMilliseconds_ = 80;
        break;
    default:
        throw ProtocolException("Invalid delay class when parsing bootloader response '" +
                                    std::to_string(delayClass_) + "'",
                                kFile, 49, kFunction);
    }
}

} // namespace VelProtocol
