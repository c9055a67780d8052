#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads what the card analyzer recorded for a number of cards. For card j it
/// sends FA 0C 09 j 00 for the header (0C, card type little-endian, bit count,
/// ..., 90 00), then FA 0C 09 j k for each 8-byte slice of the card's data.
///
/// The phrases-handed-out counter of the base is the index of the current card.
/// The header replies are checked as they arrive and are not stored; the data
/// replies are.
class GetCardAnalyzerDataWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    /// records: one zero-filled record per card.
    GetCardAnalyzerDataWithSerialBinaryProtocol(int32_t cardCount, std::vector<CardAnalyzerData> records);
    ~GetCardAnalyzerDataWithSerialBinaryProtocol() override;

    bool HasCommandPhrase() const override;
    /// The next phrase of the current card; does not advance the card index.
    std::vector<uint8_t> NextCommandPhrase() override;
    /// Parses a header (throwing on a bad one) or stores a data reply.
    void AddResponsePhrase(std::vector<uint8_t> const& response) override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    /// The records with their data filled in, the bytes of each in reverse
    /// order of arrival (the first byte received at index 31).
    std::vector<CardAnalyzerData> GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    void validateCardTypeAndBitsResponse(std::vector<uint8_t> const& response) const;
    /// The number of 8-byte data replies a card of that many bits needs.
    static int32_t DataPhrasesFor(uint16_t bitCount);

    int32_t cardCount_;
    int32_t phraseIndex_ = 0;
    int32_t dataPhrasesDue_ = 0;
    std::vector<CardAnalyzerData> records_;
};

} // namespace VelProtocol
