#pragma once

#include "commands/ReaderConfigurationBlock2.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes configuration block 2 into the reader's active configuration.
/// ValidateArguments first logs the whole block at trace level on "PROTOCOL",
/// then range-checks the block's settings.
/// FeatureReport: SetConfigurationBlock2WithFeatureReportProtocol, Execute
/// (the reader's answer is not read). Kly36: refused.
/// SerialBinary: SetConfigurationBlock2WithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetConfigurationBlock2Visitor final : public CommandVisitor {
public:
    explicit SetConfigurationBlock2Visitor(ReaderConfigurationBlock2 const& block);
    ~SetConfigurationBlock2Visitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock2 block_;
};

} // namespace VelProtocol
