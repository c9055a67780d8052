#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Writes the LUID: 8A, then 00 and the LUID low byte first as a second phrase. The reader's answer is not read.
class SetLuidWithFeatureReportProtocol : public Command {
public:
    explicit SetLuidWithFeatureReportProtocol(uint16_t luid);
    ~SetLuidWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    uint16_t luid_;
};

} // namespace VelProtocol
