#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Reads the bit count of the presented card: 8E; the count is reply byte 0.
class GetCardBitCountWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetCardBitCountWithFeatureReportProtocol();
    ~GetCardBitCountWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Reply byte 0.
    uint8_t GetResult() const;
};

} // namespace VelProtocol
