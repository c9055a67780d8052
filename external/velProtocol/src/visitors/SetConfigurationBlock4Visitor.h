#pragma once

#include "commands/ReaderConfigurationBlock4.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes configuration block 4 into the reader's active configuration.
/// ValidateArguments first logs the whole block at trace level on "PROTOCOL",
/// then range-checks the block's settings.
/// FeatureReport: SetConfigurationBlock4WithFeatureReportProtocol, Execute
/// (the reader's answer is not read). Kly36: refused.
/// SerialBinary: SetConfigurationBlock4WithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetConfigurationBlock4Visitor final : public CommandVisitor {
public:
    explicit SetConfigurationBlock4Visitor(ReaderConfigurationBlock4 const& block);
    ~SetConfigurationBlock4Visitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock4 block_;
};

} // namespace VelProtocol
