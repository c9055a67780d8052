/*
 * Reads a queued card over five phrases, four for card data and one for status, each reply framed
 * by an acknowledge and a trailer. BuildPhrase derives the page from the phrase counter, and
 * GetResult takes the replies by position, so they must be stored in request order.
 * ValidateResponse checks the framing; GetResult checks only that enough replies and bytes are
 * there to read.
 */
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetQueuedIdWithSerialBinaryProtocol";
constexpr int kPhraseCount = 5;
// One acknowledge byte, eight data bytes and a two-byte trailer.
constexpr size_t kReplySize = 11;
} // namespace

GetQueuedIdWithSerialBinaryProtocol::GetQueuedIdWithSerialBinaryProtocol(QueuedIdFlagParameters const& flags)
    : flags_(flags)
{
}

GetQueuedIdWithSerialBinaryProtocol::~GetQueuedIdWithSerialBinaryProtocol() = default;

bool GetQueuedIdWithSerialBinaryProtocol::HasCommandPhrase() const { return commandPhrasesHandedOut_ < kPhraseCount; }

bool GetQueuedIdWithSerialBinaryProtocol::ExpectsResponsePhrase() const { return responsePhrasesAdded_ < kPhraseCount; }

std::vector<uint8_t> GetQueuedIdWithSerialBinaryProtocol::BuildPhrase()
{
    uint8_t const index = static_cast<uint8_t>(commandPhrasesHandedOut_);
    // The flags go out with the fifth phrase only; the data pages carry zero in that place.
    uint8_t const p3 = index == 4 ? static_cast<uint8_t>(flags_) : 0x00;
    return {0xFA, 0x0C, 0x02, index, p3};
}

void GetQueuedIdWithSerialBinaryProtocol::ValidateResponse() const
{
    // The count must be exactly five, so a surplus reply is refused too.
    if (responsePhrases_.size() != kPhraseCount) {
        throw ProtocolException(
            "Attempted to get result of GetQueuedID before all responses were received", kFile, 38, "ValidateResponse");
    }
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply = responsePhrases_[i];
        if (reply.empty()) {
            throw ProtocolException(
                fmt::format("Response phrase at index {} is empty", i), kFile, 44, "ValidateResponse");
        }
        // The exact size is settled before the framing test, which reads up to index 10.
        if (reply.size() != kReplySize) {
            throw ProtocolException(
                fmt::format("Response phrase at index {} is {} bytes but should be 11", i, reply.size()), kFile, 48,
                "ValidateResponse");
        }
        if (reply[0] != 0x0C || reply[9] != 0x90 || reply[10] != 0x00) {
            throw ProtocolException(
                "Invalid ACK data received from reader after GetQueuedID command", kFile, 52, "ValidateResponse");
        }
    }
}

QueuedIdInformation GetQueuedIdWithSerialBinaryProtocol::GetResult() const
{
    // Data replies need bytes 1 to 8 and the last reply bytes 1 to 8 as well.
    bool complete = responsePhrases_.size() >= kPhraseCount;
    // Having complete in the condition keeps the loop from indexing a list that is too short and
    // stops it at the first short reply.
    for (size_t i = 0; complete && i < kPhraseCount; ++i) {
        // These minimums are lower than the 11 bytes ValidateResponse demands, so a reply without
        // its full trailer can still be read here.
        complete = responsePhrases_[i].size() >= (i < 4 ? 10u : 9u);
    }
    if (!complete) {
        throw ProtocolException(
            "GetQueuedIdWithSerialBinaryProtocol::GetResult called before all response phrases were added", kFile, 66,
            "GetResult");
    }
    QueuedIdInformation result{};
    for (size_t i = 0; i < 4; ++i) {
        for (size_t k = 0; k < 8; ++k) {
            // The 1 skips the acknowledge: page 3 with k = 7 copies byte 8 to CardData[31].
            result.CardData[i * 8 + k] = responsePhrases_[i][1 + k];
        }
    }
    std::vector<uint8_t> const& last = responsePhrases_[4];
    // Low byte first, so 01 02 in bytes 1 and 2 gives 0x0201.
    result.Value = static_cast<uint16_t>(last[1] | (last[2] << 8));
    result.ByteA = last[3];
    result.ByteB = last[4];
    // Bytes 5 to 7 of the status reply are not carried into the result.
    result.ByteC = last[8];
    return result;
}

} // namespace VelProtocol
