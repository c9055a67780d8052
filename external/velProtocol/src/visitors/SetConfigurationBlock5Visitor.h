#pragma once

#include "commands/ReaderConfigurationBlock5.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes configuration block 5 into the reader's active configuration.
/// ValidateArguments first logs the whole block at trace level on "PROTOCOL",
/// then only writes the trace line: block 5 has no range rule.
/// FeatureReport: SetConfigurationBlock5WithFeatureReportProtocol, Execute
/// (the reader's answer is not read). Kly36: refused.
/// SerialBinary: SetConfigurationBlock5WithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetConfigurationBlock5Visitor final : public CommandVisitor {
public:
    explicit SetConfigurationBlock5Visitor(ReaderConfigurationBlock5 const& block);
    ~SetConfigurationBlock5Visitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock5 block_;
};

} // namespace VelProtocol
