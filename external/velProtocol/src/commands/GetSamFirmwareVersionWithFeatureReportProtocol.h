#pragma once

#include <cstdint>
#include <vector>

#include "FirmwareVersions.h"
#include "commands/Command.h"

namespace VelProtocol {

/// Reads a secure-access module's firmware version: 89 03 04 k, k the SAM kind (0 SE, 1 NXP, 3 FeliCa). The
/// FeliCa form carries the version bytes reversed.
class GetSamFirmwareVersionWithFeatureReportProtocol : public Command {
public:
    explicit GetSamFirmwareVersionWithFeatureReportProtocol(uint8_t samKind);
    ~GetSamFirmwareVersionWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The first reply as a FeliCa SAM version (version bytes reversed).
    FelicaSamFirmwareVersion GetFelicaSamResult() const;
    /// The first reply as the NXP and the SE SAM versions (version bytes in order).
    void GetSamResult(NxpSamFirmwareVersion& nxp, HidSeSamFirmwareVersion& hidSe) const;

private:
    uint8_t samKind_;
};

} // namespace VelProtocol
