#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Sounds the beeper: 8C 03 with the beep count, bit 7 set for a long beep. The reply is read and not examined.
class BeepWithFeatureReportProtocol : public FeatureReportCommand {
public:
    BeepWithFeatureReportProtocol(int32_t count, BEEP_DURATION duration);
    ~BeepWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    int32_t count_;
    BEEP_DURATION duration_;
};

} // namespace VelProtocol
