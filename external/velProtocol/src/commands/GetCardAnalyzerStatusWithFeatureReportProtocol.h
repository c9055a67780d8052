#pragma once

#include <cstdint>
#include <vector>

#include "ProtocolTypes.h"
#include "commands/FeatureReportCommand.h"

namespace VelProtocol {

/// Reads the card analyzer status: 8C 08; the status is reply bytes 2 (low) and 3 (high).
class GetCardAnalyzerStatusWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetCardAnalyzerStatusWithFeatureReportProtocol();
    ~GetCardAnalyzerStatusWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Reply bytes 2 and 3, little-endian.
    CardAnalyzerStatus GetResult() const;
};

} // namespace VelProtocol
