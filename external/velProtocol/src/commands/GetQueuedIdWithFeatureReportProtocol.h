#pragma once

#include <cstdint>
#include <vector>

#include "ProtocolTypes.h"
#include "commands/Command.h"

namespace VelProtocol {

/// Reads the queued card identifier: 8C 02 0 to 8C 02 3 for the card data, then 8C 02 04 with the flags byte for
/// the status page.
class GetQueuedIdWithFeatureReportProtocol : public Command {
public:
    explicit GetQueuedIdWithFeatureReportProtocol(QueuedIdFlagParameters flags);
    ~GetQueuedIdWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// The card data of replies 0 to 3, then bytes 0-1 (little-endian), 2, 3
    /// and 7 of the fifth reply.
    QueuedIdInformation GetResult() const;

private:
    QueuedIdFlagParameters flags_;
};

} // namespace VelProtocol
