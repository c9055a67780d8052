#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Makes the reader write its configuration to storage: 90. The reader's answer is not read.
class WriteConfigurationWithFeatureReportProtocol : public Command {
public:
    WriteConfigurationWithFeatureReportProtocol();
    ~WriteConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;
};

} // namespace VelProtocol
