#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the LUID. FeatureReport and SerialBinary check the reply first; Kly36
/// refuses.
class GetLuidVisitor final : public CommandVisitor {
public:
    GetLuidVisitor();
    ~GetLuidVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    LuidResponseInformation GetResult() const;

private:
    LuidResponseInformation luid_{};
};

} // namespace VelProtocol
