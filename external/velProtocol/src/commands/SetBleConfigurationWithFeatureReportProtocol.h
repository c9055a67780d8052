#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Writes the BLE settings: 8C 87, the settings byte with bits 5 and 6 cleared, tap-in RSSI, transmit power.
class SetBleConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    explicit SetBleConfigurationWithFeatureReportProtocol(BleConfiguration configuration);
    ~SetBleConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reply starts 8C 87 and bytes 3 to 7 are zero.
    void ValidateResponse() const;

private:
    BleConfiguration configuration_;
};

} // namespace VelProtocol
