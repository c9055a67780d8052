#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"
#include "commands/ReaderConfigurationBlock4.h"

namespace VelProtocol {

/// Reads configuration block 4 of the active configuration: 83; the reply is the block's 8 bytes.
class GetConfigurationBlock4WithFeatureReportProtocol : public Command {
public:
    GetConfigurationBlock4WithFeatureReportProtocol();
    ~GetConfigurationBlock4WithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The block decoded from the first reply.
    ReaderConfigurationBlock4 GetResult() const;
};

} // namespace VelProtocol
