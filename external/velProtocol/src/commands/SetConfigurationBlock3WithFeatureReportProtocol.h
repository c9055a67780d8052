#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock3.h"

namespace VelProtocol {

/// Writes configuration block 3 of the active configuration: 82, then the block's 8 bytes as a second phrase. The
/// reader's answer is not read.
class SetConfigurationBlock3WithFeatureReportProtocol : public Command {
public:
    explicit SetConfigurationBlock3WithFeatureReportProtocol(ReaderConfigurationBlock3 const& block);
    ~SetConfigurationBlock3WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    ReaderConfigurationBlock3 block_;
};

} // namespace VelProtocol
