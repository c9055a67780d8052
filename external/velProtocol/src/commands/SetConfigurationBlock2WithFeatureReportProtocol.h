#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock2.h"

namespace VelProtocol {

/// Writes configuration block 2 of the active configuration: 81, then the block's 8 bytes as a second phrase. The
/// reader's answer is not read.
class SetConfigurationBlock2WithFeatureReportProtocol : public Command {
public:
    explicit SetConfigurationBlock2WithFeatureReportProtocol(ReaderConfigurationBlock2 const& block);
    ~SetConfigurationBlock2WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    ReaderConfigurationBlock2 block_;
};

} // namespace VelProtocol
