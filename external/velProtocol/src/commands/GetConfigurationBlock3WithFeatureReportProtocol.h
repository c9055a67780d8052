#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock3.h"

namespace VelProtocol {

/// Reads configuration block 3 of the active configuration: 82; the reply is the block's 8 bytes.
class GetConfigurationBlock3WithFeatureReportProtocol : public Command {
public:
    GetConfigurationBlock3WithFeatureReportProtocol();
    ~GetConfigurationBlock3WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The block decoded from the first reply.
    ReaderConfigurationBlock3 GetResult() const;
};

} // namespace VelProtocol
