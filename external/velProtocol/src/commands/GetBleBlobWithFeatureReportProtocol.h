#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BleDataType.h"
#include "commands/FeatureReportCommand.h"
#include "common/TimeDelay.h"

namespace VelProtocol {

/// Reads one BLE configuration section (3 blocks of 128 bytes for Data, one
/// for Key) through the system group's data read: per block a setup, a poll
/// until the module is ready (re-sending the setup after a poll storm) and 32
/// data words, each exchange retried on transient statuses. Runs its own
/// `Execute`; the phrase operations are not used and throw. Key data travels
/// in payloads that transports do not log.
class GetBleBlobWithFeatureReportProtocol : public FeatureReportCommand {
public:
    /// A null delay makes a default one. Throws for UnencryptedKey (write
    /// only) and for a data type outside 1..3.
    GetBleBlobWithFeatureReportProtocol(VelCommon::BleDataType dataType, uint32_t pollDelayMs, uint32_t maxPollAttempts,
                                        std::unique_ptr<VelCommon::TimeDelay> timeDelay);
    ~GetBleBlobWithFeatureReportProtocol() override;

    void Execute(VelTransport::Transport& transport) override;
    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws unless the whole section was read.
    void ValidateResponse() const;
    std::vector<uint8_t> GetResult() const;

private:
    void ReadBlock(VelTransport::Transport& transport, uint8_t section);

    VelCommon::BleDataType dataType_;
    uint32_t totalBytes_;
    uint32_t blockCount_;
    uint32_t pollDelayMs_;
    uint32_t maxPollAttempts_;
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
    std::vector<uint8_t> data_;
};

} // namespace VelProtocol
