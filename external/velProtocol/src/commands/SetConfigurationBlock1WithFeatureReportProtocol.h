#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock1.h"

namespace VelProtocol {

/// Writes configuration block 1 of the active configuration: 80, then the block's 8 bytes as a second phrase. The
/// reader's answer is not read.
class SetConfigurationBlock1WithFeatureReportProtocol : public Command {
public:
    explicit SetConfigurationBlock1WithFeatureReportProtocol(ReaderConfigurationBlock1 const& block);
    ~SetConfigurationBlock1WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    ReaderConfigurationBlock1 block_;
};

} // namespace VelProtocol
