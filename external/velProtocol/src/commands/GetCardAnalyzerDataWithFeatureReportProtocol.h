#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the cards the card analyzer saw: for each card, 8C 09 j 0 for its header (type, bit count), then 8C 09 j
/// k for one 8-byte data reply per 8 card bytes. Uses the phrases-handed-out counter as the current card index.
class GetCardAnalyzerDataWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetCardAnalyzerDataWithFeatureReportProtocol(int32_t cardCount, std::vector<CardAnalyzerData> records);
    ~GetCardAnalyzerDataWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws when fewer data replies arrived than the cards' bit counts need,
    /// or when one of them is empty.
    void ValidateResponse() const;
    /// The records; each card's bytes as received, the 32-byte data field then
    /// reversed (the first byte received ends in data byte 31).
    std::vector<CardAnalyzerData> GetResult() const;
    /// Decodes a card's header reply into its record and sets the number of data
    /// replies due.
    void ParseCurrentCardTypeAndBits(std::vector<uint8_t> const& phrase);

private:
    /// Data replies a card of `bitCount` bits takes: one per 8 card bytes.
    static int32_t DataRepliesFor(uint16_t bitCount);
    int32_t cardCount_;
    int32_t phraseIndex_ = 0;
    int32_t dataRepliesDue_ = 0;
    std::vector<CardAnalyzerData> records_;
};

} // namespace VelProtocol
