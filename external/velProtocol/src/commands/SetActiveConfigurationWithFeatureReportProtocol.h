#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Selects the active configuration: 89 81 n; the reply carries the active configuration information.
class SetActiveConfigurationWithFeatureReportProtocol : public Command {
public:
    explicit SetActiveConfigurationWithFeatureReportProtocol(uint8_t configurationNumber);
    ~SetActiveConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless exactly one 8-byte reply starting 89 81 was received.
    void ValidateResponse() const;
    /// Reply bytes 2, 3, 5-6 (little-endian) and 7.
    ActiveConfigurationInformation ParseResult() const;

private:
    uint8_t configurationNumber_;
};

} // namespace VelProtocol
