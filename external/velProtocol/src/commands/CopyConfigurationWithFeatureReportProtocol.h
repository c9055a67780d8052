#pragma once

#include <cstdint>
#include <vector>

#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Copies one configuration storage location onto another: 89 82 source destination and two further argument
/// bytes; the reader echoes the request.
class CopyConfigurationWithFeatureReportProtocol : public FeatureReportCommand {
public:
    CopyConfigurationWithFeatureReportProtocol(ConfigurationLocation source, ConfigurationLocation destination,
                                               uint8_t third, uint8_t fourth);
    ~CopyConfigurationWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the first reply is exactly the request echoed.
    void ValidateResponse() const;

private:
    ConfigurationLocation source_;
    ConfigurationLocation destination_;
    uint8_t third_;
    uint8_t fourth_;
};

} // namespace VelProtocol
