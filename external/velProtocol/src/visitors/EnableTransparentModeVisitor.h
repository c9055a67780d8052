#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Switches transparent mode on or off and checks the reply. FeatureReport
/// only; Kly36 and SerialBinary refuse.
class EnableTransparentModeVisitor final : public CommandVisitor {
public:
    explicit EnableTransparentModeVisitor(bool enable);
    ~EnableTransparentModeVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    bool enable_;
};

} // namespace VelProtocol
