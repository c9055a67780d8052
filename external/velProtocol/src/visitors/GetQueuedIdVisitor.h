#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the queued card identifier with the given flags. FeatureReport reads
/// it; SerialBinary checks the reply first; Kly36 refuses.
class GetQueuedIdVisitor final : public CommandVisitor {
public:
    explicit GetQueuedIdVisitor(QueuedIdFlagParameters flags);
    ~GetQueuedIdVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    QueuedIdInformation GetResult() const;

private:
    QueuedIdFlagParameters flags_;
    QueuedIdInformation queuedId_{};
};

} // namespace VelProtocol
