#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the system uptime. FeatureReport reads it; SerialBinary checks the
/// reply first; Kly36 refuses.
class GetSystemUptimeVisitor final : public CommandVisitor {
public:
    GetSystemUptimeVisitor();
    ~GetSystemUptimeVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    uint32_t GetResult() const;

private:
    uint32_t uptime_{0};
};

} // namespace VelProtocol
