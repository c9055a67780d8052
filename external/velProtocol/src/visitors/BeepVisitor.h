#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Sounds the beeper: a long beep 1 or 2 times, a short one 1 to 5 times.
/// FeatureReport runs the beep command; Kly36 and SerialBinary also check its reply.
class BeepVisitor final : public CommandVisitor {
public:
    BeepVisitor(int32_t count, BEEP_DURATION duration);
    ~BeepVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    int32_t count_;
    BEEP_DURATION duration_;
};

} // namespace VelProtocol
