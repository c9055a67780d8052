/*
 * Downloads the card analyzer's records one card at a time. Each card starts with a header reply
 * giving its type and bit count, from which the number of data replies is worked out;
 * dataRepliesDue_ then counts them down before the next card begins. Headers are parsed straight
 * into records_, while data replies gather in responsePhrases_ in card order. ValidateResponse
 * checks that enough have arrived, and GetResult deals them out to the records again by bit count.
 */
#include "commands/GetCardAnalyzerDataWithFeatureReportProtocol.h"

#include <algorithm>
#include <string>
#include <utility>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetCardAnalyzerDataWithFeatureReportProtocol::GetCardAnalyzerDataWithFeatureReportProtocol(
    int32_t cardCount, std::vector<CardAnalyzerData> records)
    : cardCount_(cardCount), records_(std::move(records))
{
}

GetCardAnalyzerDataWithFeatureReportProtocol::~GetCardAnalyzerDataWithFeatureReportProtocol() = default;

// In this class commandPhrasesHandedOut_ counts finished cards, not phrases: AddResponsePhrase
// raises it, and NextCommandPhrase leaves it alone.
bool GetCardAnalyzerDataWithFeatureReportProtocol::HasCommandPhrase() const
{
    if (dataRepliesDue_ > 0) {
        return true;
    }
    return commandPhrasesHandedOut_ < cardCount_;
}

std::vector<uint8_t> GetCardAnalyzerDataWithFeatureReportProtocol::NextCommandPhrase()
{
    // Byte 2 is the card and byte 3 the phrase within it, with 0 for the header. The second data
    // request for card 2 is therefore 8C 09 02 02.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase(
        {0x8C, 0x09, static_cast<uint8_t>(commandPhrasesHandedOut_), static_cast<uint8_t>(phraseIndex_)});
    ++phraseIndex_;
    return phrase;
}

void GetCardAnalyzerDataWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    if (dataRepliesDue_ > 0) {
        responsePhrases_.push_back(phrase);
        --dataRepliesDue_;
    } else {
        ParseCurrentCardTypeAndBits(phrase);
    }
    // Holds after a card's last data reply, and also straight after the header of a card with zero
    // bits, which needs no data exchange.
    if (dataRepliesDue_ == 0) {
        ++commandPhrasesHandedOut_;
        phraseIndex_ = 0;
    }
}

bool GetCardAnalyzerDataWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // responsePhrasesAdded_ counts headers only and reaches cardCount_ at the last card's header.
    // Without this test, that card's data replies would no longer be expected.
    if (dataRepliesDue_ > 0) {
        return true;
    }
    return responsePhrasesAdded_ < cardCount_;
}

// Rounds up twice, bits to bytes and then bytes to 8-byte replies: 26 bits need 4 bytes and 1
// reply, 65 bits need 9 bytes and 2 replies, and 256 bits need 4 replies.
int32_t GetCardAnalyzerDataWithFeatureReportProtocol::DataRepliesFor(uint16_t bitCount)
{
    int32_t const bytes = (bitCount + 7) / 8;
    return (bytes + 7) / 8;
}

void GetCardAnalyzerDataWithFeatureReportProtocol::ParseCurrentCardTypeAndBits(std::vector<uint8_t> const& phrase)
{
    if (phrase.empty()) {
        throw ProtocolException("Empty response phrase has been received from reader",
                                "GetCardAnalyzerDataWithFeatureReportProtocol", 43, "ParseCurrentCardTypeAndBits");
    }
    if (phrase.size() < 4) {
        throw ProtocolException(
            std::string("Card header received from reader is too short: expected 4 bytes, received ") +
                std::to_string(phrase.size()),
            "GetCardAnalyzerDataWithFeatureReportProtocol", 74, "ParseCurrentCardTypeAndBits");
    }
    // The count of finished cards is also the index of the card being read.
    size_t const card = static_cast<size_t>(commandPhrasesHandedOut_);
    if (card >= records_.size()) {
        throw ProtocolException(std::string("No result record for card ") + std::to_string(card),
                                "GetCardAnalyzerDataWithFeatureReportProtocol", 79, "ParseCurrentCardTypeAndBits");
    }
    // The low byte comes first: 1A 00 means 26 bits.
    uint16_t const bitCount = static_cast<uint16_t>(phrase[2] | (phrase[3] << 8));
    // The data field holds 32 bytes; a longer card would not fit its record.
    if (bitCount > sizeof(CardAnalyzerData::Data) * 8) {
        throw ProtocolException(std::string("Card ") + std::to_string(card) + " has " + std::to_string(bitCount) +
                                    " bits, more than the 256 bits a card analyzer record holds",
                                "GetCardAnalyzerDataWithFeatureReportProtocol", 86, "ParseCurrentCardTypeAndBits");
    }
    CardAnalyzerData& record = records_[card];
    // Resets the record so that nothing the caller put in it survives. This happens after the
    // checks, so a refused header leaves the record as it was.
    record = CardAnalyzerData{};
    record.CardType = static_cast<uint16_t>(phrase[0] | (phrase[1] << 8));
    record.BitCount = bitCount;
    dataRepliesDue_ = DataRepliesFor(bitCount);
    ++responsePhrasesAdded_;
}

void GetCardAnalyzerDataWithFeatureReportProtocol::ValidateResponse() const
{
    // Adds up what the bit counts call for: cards of 26, 0 and 65 bits need 1 + 0 + 2 = 3 data
    // replies.
    size_t expected = 0;
    for (CardAnalyzerData const& record : records_) {
        expected += static_cast<size_t>(DataRepliesFor(record.BitCount));
    }
    if (responsePhrases_.size() < expected) {
        throw ProtocolException("Number of response phrases are lesser than expected",
                                "GetCardAnalyzerDataWithFeatureReportProtocol", 64, "ValidateResponse");
    }
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        if (reply.empty()) {
            throw ProtocolException("Empty response phrase has been received from reader",
                                    "GetCardAnalyzerDataWithFeatureReportProtocol", 68, "ValidateResponse");
        }
    }
}

std::vector<CardAnalyzerData> GetCardAnalyzerDataWithFeatureReportProtocol::GetResult() const
{
    // Works on a copy, so records_ keeps its headers and repeated calls give the same result.
    std::vector<CardAnalyzerData> result = records_;
    size_t nextReply = 0;
    for (CardAnalyzerData& record : result) {
        size_t const bytes = (record.BitCount + 7u) / 8u;
        // A card without bits had no data reply, so nextReply must not move.
        if (bytes == 0) {
            continue;
        }
        if (bytes > sizeof(record.Data)) {
            throw ProtocolException(std::string("Card analyzer record holds ") + std::to_string(record.BitCount) +
                                        " bits, more than its 32 data bytes",
                                    "GetCardAnalyzerDataWithFeatureReportProtocol", 126, "GetResult");
        }
        // Nine bytes take 8 from the first reply and min(8, 1) = 1 from the next. The step must
        // match the 8 bytes per reply that DataRepliesFor assumes, or later cards would read the
        // wrong replies.
        for (size_t copied = 0; copied < bytes; copied += kFeatureReportPhraseSize) {
            std::vector<uint8_t> const& reply =
                RequireFeatureReportReplyAt(responsePhrases_, nextReply, kFeatureReportPhraseSize,
                                            "GetCardAnalyzerDataWithFeatureReportProtocol", 131, "GetResult");
            ++nextReply;
            size_t const take = std::min(kFeatureReportPhraseSize, bytes - copied);
            std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(take), record.Data + copied);
        }
        // Reverses the whole field, not just the bytes copied: four received bytes end up in the
        // last four places, with the first received byte at the very end.
        std::reverse(std::begin(record.Data), std::end(record.Data));
    }
    return result;
}

} // namespace VelProtocol
