/*
 * Builds the one request that sounds the beeper and turns the reader's two-byte status word into
 * either silence or an exception. The base class calls BuildPhrase during the exchange;
 * ValidateResponse is for afterwards, and puts the name found by StatusWordName into its message.
 */
#include "commands/BeepWithSerialBinaryProtocol.h"

#include <string>
#include <fmt/format.h>
#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "BeepWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}

[[noreturn]] void Fail(std::string const& message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}

// Names the status word in the first two bytes; a reply too short to hold
// both bytes has no status word the reader could mean.
char const* StatusWordName(std::vector<uint8_t> const& reply)
{
    if (reply.size() < 2) {
        return "UNKNOWN_ERROR";
    }
    uint8_t const sw1 = reply[0];
    uint8_t const sw2 = reply[1];
    // This pair has a non-zero second byte, so it must be tested before the check below, which
    // names every other such word UNKNOWN_ERROR. From there on the first byte alone decides: 6B 00
    // gives P1_OR_P2_INCORRECT.
    if (sw1 == 0x6A && sw2 == 0x82) {
        return "CARD_NOT_FOUND";
    }
    if (sw2 != 0x00) {
        return "UNKNOWN_ERROR";
    }
    switch (sw1) {
    case 0x90:
        return "";
    case 0x62:
        return "EEPROM_ERROR";
    case 0x67:
        return "P3_INCORRECT";
    case 0x6B:
        return "P1_OR_P2_INCORRECT";
    case 0x6D:
        return "INVALID_INSTRUCTION";
    case 0x6E:
        return "INVALID_CLASS";
    default:
        return "UNKNOWN_ERROR";
    }
}
} // namespace

BeepWithSerialBinaryProtocol::BeepWithSerialBinaryProtocol(BEEP_DURATION duration, uint8_t count)
    : duration_(duration)
    , count_(count)
{
}

BeepWithSerialBinaryProtocol::~BeepWithSerialBinaryProtocol() = default;

std::vector<uint8_t> BeepWithSerialBinaryProtocol::BuildPhrase()
{
    if (static_cast<uint8_t>(duration_) == 1) {
        // The flag is written back into the member, and setting it twice changes nothing: count 2
        // becomes 0x82 and stays 0x82 if the phrase is built again.
        count_ = static_cast<uint8_t>(count_ | 0x80);
    }
    return {0xFA, 0x0C, 0x03, count_, 0x00};
}

void BeepWithSerialBinaryProtocol::ValidateResponse() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // The pointer is tested for null before it is followed, so a missing reply and an empty one
    // end in the same exception.
    if (reply == nullptr || reply->empty()) {
        Fail("Beep command response was empty.", 44);
    }
    if (!Matches(*reply, 0, {0x90, 0x00})) {
        Fail(fmt::format("Beep command received error response: {}", StatusWordName(*reply)), 75);
    }
}

} // namespace VelProtocol
