#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the card analyzer status.
/// FeatureReport: GetCardAnalyzerStatusWithFeatureReportProtocol, `Execute`,
/// `GetResult` (that command has no reply check).
/// SerialBinary: GetCardAnalyzerStatusWithSerialBinaryProtocol, `Execute`,
/// `ValidateResponse`, `GetResult`. Kly36: refused.
class GetCardAnalyzerStatusVisitor final : public CommandVisitor {
public:
    GetCardAnalyzerStatusVisitor();
    ~GetCardAnalyzerStatusVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    CardAnalyzerStatus GetResult() const;

private:
    CardAnalyzerStatus status_ = 0;
};

} // namespace VelProtocol
