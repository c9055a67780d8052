#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock4.h"

namespace VelProtocol {

/// Writes configuration block 4 of the active configuration: 83, then the block's 8 bytes as a second phrase. The
/// reader's answer is not read.
class SetConfigurationBlock4WithFeatureReportProtocol : public Command {
public:
    explicit SetConfigurationBlock4WithFeatureReportProtocol(ReaderConfigurationBlock4 const& block);
    ~SetConfigurationBlock4WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    ReaderConfigurationBlock4 block_;
};

} // namespace VelProtocol
