/*
 * Runs a dialogue of unknown length with the reader: a card's header reply decides how many data
 * replies must follow before the next card's turn comes. NextCommandPhrase() and
 * AddResponsePhrase() have to alternate, because the card index and the data countdown move only
 * when a reply is added. Headers go straight into the records, while data replies of all cards
 * queue up in one flat list. ValidateResponse() checks that list against the bit counts, and
 * GetResult() cuts it up again by the same counts, in card order.
 */
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"

#include <algorithm>
#include <utility>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetCardAnalyzerDataWithSerialBinaryProtocol";
constexpr size_t kReplySize = 11;
constexpr size_t kRecordDataSize = sizeof(CardAnalyzerData::Data);

/// Bytes 1 to 8 of a reply of 0C, 8 bytes, 90 00.
bool IsAcknowledgedReply(std::vector<uint8_t> const& reply)
{
    // The size test has to come first, since it is what makes indexes 9 and 10 readable; bytes
    // beyond the eleventh are ignored.
    return reply.size() >= kReplySize && reply[0] == 0x0C && reply[9] == 0x90 && reply[10] == 0x00;
}
} // namespace

GetCardAnalyzerDataWithSerialBinaryProtocol::GetCardAnalyzerDataWithSerialBinaryProtocol(
    int32_t cardCount, std::vector<CardAnalyzerData> records)
    : cardCount_(cardCount)
    , records_(std::move(records))
{
}

GetCardAnalyzerDataWithSerialBinaryProtocol::~GetCardAnalyzerDataWithSerialBinaryProtocol() = default;

int32_t GetCardAnalyzerDataWithSerialBinaryProtocol::DataPhrasesFor(uint16_t bitCount)
{
    // Rounds up twice, from bits to bytes and from bytes to replies: 80 bits give 10 bytes and so
    // 2 replies, 26 bits give 4 bytes and 1 reply, 0 bits give none.
    int32_t const bytes = (bitCount + 7) / 8;
    return (bytes + 7) / 8;
}

bool GetCardAnalyzerDataWithSerialBinaryProtocol::HasCommandPhrase() const
{
    // The first test keeps the last card going until its data is in; the second starts the next
    // card's header.
    return dataPhrasesDue_ > 0 || commandPhrasesHandedOut_ < cardCount_;
}

std::vector<uint8_t> GetCardAnalyzerDataWithSerialBinaryProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = BuildPhrase();
    // Only the phrase index within the card moves here: 0 asked for the header, 1 and up ask for
    // data.
    ++phraseIndex_;
    return phrase;
}

std::vector<uint8_t> GetCardAnalyzerDataWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0C, 0x09, static_cast<uint8_t>(commandPhrasesHandedOut_ & 0xFF),
        static_cast<uint8_t>(phraseIndex_ & 0xFF)};
}

bool GetCardAnalyzerDataWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    // The added counter counts header replies only, so outstanding data replies need their own
    // test.
    return dataPhrasesDue_ > 0 || responsePhrasesAdded_ < cardCount_;
}

void GetCardAnalyzerDataWithSerialBinaryProtocol::validateCardTypeAndBitsResponse(
    std::vector<uint8_t> const& response) const
{
    if (response.empty()) {
        throw ProtocolException(
            "Empty response phrase has been received from reader.", kFile, 68, "validateCardTypeAndBitsResponse");
    }
    // Tested ahead of the general check so that an unsupported command gets its own message, even
    // if the reply is a single byte.
    if (response[0] == 0x6D) {
        throw ProtocolException("Feature not supported for this reader.", kFile, 72, "validateCardTypeAndBitsResponse");
    }
    if (!IsAcknowledgedReply(response)) {
        throw ProtocolException("Invalid ACK data received from reader for GetCardAnalyzerData command.", kFile, 76,
            "validateCardTypeAndBitsResponse");
    }
}

void GetCardAnalyzerDataWithSerialBinaryProtocol::AddResponsePhrase(std::vector<uint8_t> const& response)
{
    // With no data due, the reply must be a header. It is validated before any state changes, so a
    // bad header leaves the card index and records as they were.
    if (dataPhrasesDue_ == 0) {
        validateCardTypeAndBitsResponse(response);
        size_t const card = static_cast<size_t>(commandPhrasesHandedOut_);
        if (card >= records_.size()) {
            records_.resize(card + 1);
        }
        CardAnalyzerData& record = records_[card];
        record = CardAnalyzerData{};
        record.CardType = static_cast<uint16_t>(response[1] | (response[2] << 8));
        record.BitCount = response[3];
        dataPhrasesDue_ = DataPhrasesFor(record.BitCount);
        ++responsePhrasesAdded_;
    } else {
        responsePhrases_.push_back(response);
        --dataPhrasesDue_;
    }
    // Also reached straight after a header with bit count 0, so a card without data is finished at
    // once. Resetting the phrase index makes the next phrase a header request again.
    if (dataPhrasesDue_ == 0) {
        ++commandPhrasesHandedOut_;
        phraseIndex_ = 0;
    }
}

void GetCardAnalyzerDataWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException(
            "Result parsing of CardAnalyzerData failed because the command did not receive a response from the reader.",
            kFile, 86, "ValidateResponse");
    }
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        if (reply.empty()) {
            throw ProtocolException(
                "Empty card data response has been received from reader.", kFile, 92, "ValidateResponse");
        }
        if (!IsAcknowledgedReply(reply)) {
            throw ProtocolException("Invalid ACK data received from reader after GetCardAnalyzerData command.", kFile,
                96, "ValidateResponse");
        }
    }
    size_t expected = 0;
    for (CardAnalyzerData const& record : records_) {
        expected += static_cast<size_t>(DataPhrasesFor(record.BitCount));
    }
    // Only a shortage is an error; surplus replies pass.
    if (expected > responsePhrases_.size()) {
        throw ProtocolException("Response phrases received are lesser than expected", kFile, 109, "ValidateResponse");
    }
}

std::vector<CardAnalyzerData> GetCardAnalyzerDataWithSerialBinaryProtocol::GetResult() const
{
    std::vector<CardAnalyzerData> result = records_;
    size_t replyIndex = 0;
    for (CardAnalyzerData& record : result) {
        if (record.BitCount == 0) {
            continue;
        }
        size_t const bytes = std::min<size_t>((record.BitCount + 7u) / 8u, kRecordDataSize);
        for (size_t b = 0; b < bytes; ++b) {
            size_t const at = replyIndex + b / 8;
            // A missing or short reply ends the copy and leaves the remaining bytes as they were.
            if (at >= responsePhrases_.size() || responsePhrases_[at].size() < 9) {
                break;
            }
            record.Data[b] = responsePhrases_[at][1 + b % 8];
        }
        // Advances by the full number of replies due, even after an early break, so that the next
        // card still starts at its own data.
        replyIndex += (bytes + 7) / 8;
        // Reverses the whole field, not just the filled part: 4 received bytes move from indexes 0
        // to 3 to the last four, in opposite order.
        std::reverse(std::begin(record.Data), std::end(record.Data));
    }
    return result;
}

} // namespace VelProtocol
