#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ReaderConfigurationBlock1.h"

namespace VelProtocol {

/// Reads configuration block 1 of the active configuration: 80; the reply is the block's 8 bytes.
class GetConfigurationBlock1WithFeatureReportProtocol : public FeatureReportCommand {
public:
    GetConfigurationBlock1WithFeatureReportProtocol();
    ~GetConfigurationBlock1WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The block decoded from the first reply.
    ReaderConfigurationBlock1 GetResult() const;
};

} // namespace VelProtocol
