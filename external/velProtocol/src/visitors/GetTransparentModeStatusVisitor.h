#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the transparent mode status, checking the reply first. FeatureReport
/// only; Kly36 and SerialBinary refuse.
class GetTransparentModeStatusVisitor final : public CommandVisitor {
public:
    GetTransparentModeStatusVisitor();
    ~GetTransparentModeStatusVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    TransparentModeStatusInformation GetResult() const;

private:
    TransparentModeStatusInformation status_{};
};

} // namespace VelProtocol
