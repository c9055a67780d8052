/*
 * Fetches bit count and card data in one exchange, then offers them through separate getters. The
 * requested size fixes both the request and the only reply length accepted. A missing card is
 * treated as a normal outcome: validation lets it pass, and the getters turn it into zeros.
 * ValidateResponse() is meant to run first, as the getters check only what they need to read the
 * reply.
 */
#include "commands/GetCardDataWithSerialBinaryProtocol.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/LogManager.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);

char const* const kFile = "GetCardDataWithSerialBinaryProtocol";

constexpr size_t kCardDataSize = 32;
// Acknowledge, one unused byte, the bit count and two more unused bytes come
// before the data.
constexpr size_t kDataOffset = 5;

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}

[[noreturn]] void Fail(std::string const& message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetCardDataWithSerialBinaryProtocol::GetCardDataWithSerialBinaryProtocol(GetCardDataSizeParameters size)
    : size_(size)
{
}

GetCardDataWithSerialBinaryProtocol::~GetCardDataWithSerialBinaryProtocol() = default;

std::vector<uint8_t> GetCardDataWithSerialBinaryProtocol::BuildPhrase()
{
    switch (static_cast<uint8_t>(size_)) {
    case 1:
        return {0xFA, 0x00, 0x00, 0x00, 0x0C};
    case 2:
        return {0xFA, 0x00, 0x00, 0x00, 0x24};
    default:
        throw ProtocolException(
            "Unsupported card data read size requested by GetCardData command.", kFile, 30, "NextCommandPhrase");
    }
}

size_t GetCardDataWithSerialBinaryProtocol::ExpectedLength() const
{
    switch (static_cast<uint8_t>(size_)) {
    case 1:
        // Five leading bytes, 8 data bytes and the two-byte status word; the large form is 5 + 32
        // + 2 = 39.
        return 15;
    case 2:
        return 39;
    default:
        return 0;
    }
}

bool GetCardDataWithSerialBinaryProtocol::IsNoCardReply() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    size_t const length = ExpectedLength();
    // The nonzero test also protects the subtraction, which would wrap around for an unsupported
    // size because the length is unsigned.
    return reply != nullptr && length != 0 && reply->size() == length && Matches(*reply, length - 2, {0x6A, 0x82});
}

void GetCardDataWithSerialBinaryProtocol::ValidateResponse() const
{
    // Exactly one reply is required, so both none and several are refused.
    if (responsePhrases_.size() != 1) {
        Fail("Attempted to get result of GetCardData before all responses were received", 53);
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    if (reply.empty()) {
        Fail("Response phrase at index 0 is empty", 57);
    }
    // Sizes other than 2 are all held to the 15-byte form.
    bool const large = static_cast<uint8_t>(size_) == 2;
    size_t const length = large ? 39 : 15;
    if (reply.size() != length) {
        if (large) {
            Fail(fmt::format(
                     "Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got {} bytes", reply.size()),
                87);
        }
        Fail(fmt::format(
                 "Response phrase at index 0 is not 15 bytes long. Expected 15 bytes, got {} bytes", reply.size()),
            65);
    }
    // The status word fills the last two bytes, at index 13 or 37. The length test above makes
    // both readable.
    size_t const sw1 = length - 2;
    // The first status byte alone decides success; the second is looked at only for the no-card
    // case.
    if (reply[sw1] == 0x90) {
        return;
    }
    // Logged and accepted instead of thrown, so the caller goes on to receive zeroed data and a
    // bit count of 0.
    if (reply[sw1] == 0x6A && reply[sw1 + 1] == 0x82) {
        LogInfo(logger, "PROTOCOL",
            "Received NO_CARD response, which indicates that the reader does not have a card present. "
            "Returning empty card data result.");
        return;
    }
    if (large) {
        Fail(
            fmt::format("Response phrase at index 37 is not a valid response. Expected 0x90, got 0x{:02x}", reply[sw1]),
            100);
    }
    Fail(fmt::format("Response phrase at index 13 is not a valid response. Expected 0x90, got 0x{:02x}", reply[sw1]),
        78);
}

std::vector<uint8_t> GetCardDataWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint8_t> result(kCardDataSize, 0x00);
    std::vector<uint8_t> const* reply = FirstResponse();
    // Eight bytes are the least that hold the five leading bytes, one data byte and the status
    // word. This also keeps the unsigned subtraction below from wrapping.
    if (reply == nullptr || IsNoCardReply() || reply->size() < kDataOffset + 3) {
        return result;
    }
    // The data runs from byte 5 up to the status word; never more than a card holds.
    size_t const count = std::min(reply->size() - 2 - kDataOffset, kCardDataSize);
    // A 15-byte reply copies 15 - 2 - 5 = 8 bytes and leaves the other 24 at zero.
    std::copy_n(reply->begin() + kDataOffset, count, result.begin());
    return result;
}

uint8_t GetCardDataWithSerialBinaryProtocol::GetBitCount() const
{
    std::vector<uint8_t> const* reply = FirstResponse();
    // Unlike GetResult(), which returns zeros without a reply, this throws, so 0 is not mistaken
    // for a count that was read.
    if (reply == nullptr) {
        throw ProtocolException(
            "No response has been received. Did you execute the command?", kFile, 122, "GetBitCount");
    }
    // Must precede the read of byte 2, because a no-card reply has the full length and would
    // otherwise yield whatever that byte holds.
    if (IsNoCardReply()) {
        return 0;
    }
    if (reply->size() < 3) {
        throw ProtocolException(
            fmt::format("Response phrase at index 0 is {} bytes long, too short to hold the bit count", reply->size()),
            kFile, 126, "GetBitCount");
    }
    return (*reply)[2];
}

} // namespace VelProtocol
