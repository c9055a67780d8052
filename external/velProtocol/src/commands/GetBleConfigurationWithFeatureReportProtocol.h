#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the BLE settings: 8C 07; the reply is checked as it arrives, so a bad one ends the exchange.
class GetBleConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetBleConfigurationWithFeatureReportProtocol();
    ~GetBleConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless a reply starting 8C 07 is stored.
    void ValidateResponse() const;
    /// Reply bytes 2, 3 and 4; all zero without a full reply.
    BleConfiguration GetResult() const;
};

} // namespace VelProtocol
