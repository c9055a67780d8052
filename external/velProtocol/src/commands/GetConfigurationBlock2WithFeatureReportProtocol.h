#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ReaderConfigurationBlock2.h"

namespace VelProtocol {

/// Reads configuration block 2 of the active configuration: 81; the reply is the block's 8 bytes.
class GetConfigurationBlock2WithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetConfigurationBlock2WithFeatureReportProtocol();
    ~GetConfigurationBlock2WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The block decoded from the first reply.
    ReaderConfigurationBlock2 GetResult() const;
};

} // namespace VelProtocol
