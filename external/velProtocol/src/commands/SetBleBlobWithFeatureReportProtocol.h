#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BleDataType.h"
#include "commands/FeatureReportCommand.h"
#include "common/TimeDelay.h"

namespace VelProtocol {

/// Writes one BLE configuration section through the system group's data
/// write: per block a setup, the data words, a store request and a poll
/// until the module has stored it, each exchange retried on transient
/// statuses. Runs its own `Execute`; the phrase operations are not used and
/// throw. Key and UnencryptedKey data travel in payloads that transports do
/// not log.
class SetBleBlobWithFeatureReportProtocol : public FeatureReportCommand {
public:
    /// The data must be exactly the section's size (384, 128 or 16 bytes); a
    /// data type outside 1..3 is refused. A null delay makes a default one.
    SetBleBlobWithFeatureReportProtocol(VelCommon::BleDataType dataType, std::vector<uint8_t> const& data,
                                        uint32_t pollDelayMs, uint32_t maxPollAttempts,
                                        std::unique_ptr<VelCommon::TimeDelay> timeDelay);
    ~SetBleBlobWithFeatureReportProtocol() override;

    void Execute(VelTransport::Transport& transport) override;
    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

private:
    void WriteBlock(VelTransport::Transport& transport, uint32_t block, uint8_t section);

    VelCommon::BleDataType dataType_;
    std::vector<uint8_t> data_;
    uint32_t totalBytes_;
    uint32_t blockCount_;
    uint32_t wordsPerBlock_;
    uint32_t pollDelayMs_;
    uint32_t maxPollAttempts_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
