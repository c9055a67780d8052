#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Controls the card analyzer: 8C 88 p; the reader echoes the request.
class SetCardAnalyzerControlWithFeatureReportProtocol : public Command {
public:
    explicit SetCardAnalyzerControlWithFeatureReportProtocol(CardAnalyzerControlParameter control);
    ~SetCardAnalyzerControlWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reply is exactly the request echoed.
    void ValidateResponse() const;

private:
    CardAnalyzerControlParameter control_;
};

} // namespace VelProtocol
