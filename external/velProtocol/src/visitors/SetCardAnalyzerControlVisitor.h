#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Controls the card analyzer (control value 0 to 2).
/// FeatureReport: SetCardAnalyzerControlWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. SerialBinary: SetCardAnalyzerControlWithSerialBinaryProtocol,
/// `Execute`, `ValidateResponse`. Kly36: refused.
class SetCardAnalyzerControlVisitor final : public CommandVisitor {
public:
    explicit SetCardAnalyzerControlVisitor(CardAnalyzerControlParameter control);
    ~SetCardAnalyzerControlVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    CardAnalyzerControlParameter control_;
};

} // namespace VelProtocol
