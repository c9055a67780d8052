#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the active configuration: 89 01; the reply carries the active configuration information.
class GetActiveConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetActiveConfigurationWithFeatureReportProtocol();
    ~GetActiveConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless exactly one 8-byte reply starting 89 01 was received.
    void ValidateResponse() const;
    /// Reply bytes 2, 3, 5-6 (little-endian) and 7.
    ActiveConfigurationInformation ParseResult() const;
};

} // namespace VelProtocol
