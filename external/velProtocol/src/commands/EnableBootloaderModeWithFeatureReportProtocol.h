#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/FeatureReportCommand.h"
#include "common/TimeDelay.h"

namespace VelProtocol {

/// Switches a module of the reader into its bootloader; the reply is read
/// three seconds after the request, when the bootloader is up.
class EnableBootloaderModeWithFeatureReportProtocol : public FeatureReportCommand {
public:
    /// A null delay makes a default one.
    EnableBootloaderModeWithFeatureReportProtocol(BootloaderModule module,
                                                  std::unique_ptr<VelCommon::TimeDelay> timeDelay);
    ~EnableBootloaderModeWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    /// Waits three seconds before it answers.
    bool ExpectsResponsePhrase() const override;

    /// The reply's byte 2.
    uint8_t ParseResult();

private:
    uint8_t returnByte_ = 0;
    BootloaderModule module_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
