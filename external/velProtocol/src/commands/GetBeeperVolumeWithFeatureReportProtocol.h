#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Reads the beeper volume: 8C 06; the volume is reply byte 2, unchanged.
class GetBeeperVolumeWithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetBeeperVolumeWithFeatureReportProtocol();
    ~GetBeeperVolumeWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Reply byte 2.
    BeepVolume GetResult() const;
};

} // namespace VelProtocol
