#pragma once

#include "commands/ReaderConfigurationBlock1.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes configuration block 1 into the reader's active configuration.
/// ValidateArguments first logs the whole block at trace level on "PROTOCOL",
/// then range-checks the block's settings.
/// FeatureReport: SetConfigurationBlock1WithFeatureReportProtocol, Execute
/// (the reader's answer is not read). Kly36: refused.
/// SerialBinary: SetConfigurationBlock1WithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetConfigurationBlock1Visitor final : public CommandVisitor {
public:
    explicit SetConfigurationBlock1Visitor(ReaderConfigurationBlock1 const& block);
    ~SetConfigurationBlock1Visitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock1 block_;
};

} // namespace VelProtocol
