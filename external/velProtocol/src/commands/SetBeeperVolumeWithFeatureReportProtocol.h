#pragma once

#include <cstdint>
#include <vector>

#include "ProtocolTypes.h"
#include "commands/Command.h"

namespace VelProtocol {

/// Sets the beeper volume: 8C 86 v. The reader acknowledges with the read code, 8C 06, and zeros.
class SetBeeperVolumeWithFeatureReportProtocol : public Command {
public:
    explicit SetBeeperVolumeWithFeatureReportProtocol(BeepVolume volume);
    ~SetBeeperVolumeWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the reply is exactly 8C 06 and six zero bytes.
    void ValidateResponse() const;

private:
    BeepVolume volume_;
};

} // namespace VelProtocol
