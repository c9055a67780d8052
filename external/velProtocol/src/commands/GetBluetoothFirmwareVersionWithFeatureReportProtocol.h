#pragma once

#include <cstdint>
#include <vector>

#include "FirmwareVersions.h"
#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the Bluetooth module's firmware version: 89 03 02 m.
class GetBluetoothFirmwareVersionWithFeatureReportProtocol : public FeatureReportCommand {
public:
    explicit GetBluetoothFirmwareVersionWithFeatureReportProtocol(FirmwareVersionModuleType moduleType);
    ~GetBluetoothFirmwareVersionWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The version record decoded from the first reply.
    BluetoothFirmwareVersion GetResult() const;

private:
    FirmwareVersionModuleType moduleType_;
};

} // namespace VelProtocol
