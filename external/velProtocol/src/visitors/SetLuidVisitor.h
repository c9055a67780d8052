#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes the LUID. FeatureReport sends it; SerialBinary also checks the reply;
/// Kly36 refuses.
class SetLuidVisitor final : public CommandVisitor {
public:
    explicit SetLuidVisitor(uint16_t luid);
    ~SetLuidVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    uint16_t luid_;
};

} // namespace VelProtocol
