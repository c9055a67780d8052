#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock5.h"

namespace VelProtocol {

/// Writes configuration block 5 of the active configuration: 84, then the block's 8 bytes as a second phrase. The
/// reader's answer is not read.
class SetConfigurationBlock5WithFeatureReportProtocol : public Command {
public:
    explicit SetConfigurationBlock5WithFeatureReportProtocol(ReaderConfigurationBlock5 const& block);
    ~SetConfigurationBlock5WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    ReaderConfigurationBlock5 block_;
};

} // namespace VelProtocol
