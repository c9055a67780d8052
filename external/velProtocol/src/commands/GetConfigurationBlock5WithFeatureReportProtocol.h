#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock5.h"

namespace VelProtocol {

/// Reads configuration block 5 of the active configuration: 84; the reply is the block's 8 bytes.
class GetConfigurationBlock5WithFeatureReportProtocol : public Command {
public:
    GetConfigurationBlock5WithFeatureReportProtocol();
    ~GetConfigurationBlock5WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The block decoded from the first reply.
    ReaderConfigurationBlock5 GetResult() const;
};

} // namespace VelProtocol
