#pragma once

#include <cstdint>
#include <vector>

#include "FirmwareVersions.h"
#include "commands/Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the radio's firmware version: 89 03 01 m.
class GetRadioFirmwareVersionWithFeatureReportProtocol : public Command {
public:
    explicit GetRadioFirmwareVersionWithFeatureReportProtocol(FirmwareVersionModuleType moduleType);
    ~GetRadioFirmwareVersionWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The version record decoded from the first reply.
    MicrocontrollerFirmwareVersion GetResult() const;

private:
    FirmwareVersionModuleType moduleType_;
};

} // namespace VelProtocol
