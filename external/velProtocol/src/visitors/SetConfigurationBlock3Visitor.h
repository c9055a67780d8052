#pragma once

#include "commands/ReaderConfigurationBlock3.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes configuration block 3 into the reader's active configuration.
/// ValidateArguments first logs the whole block at trace level on "PROTOCOL",
/// then range-checks the block's settings.
/// FeatureReport: SetConfigurationBlock3WithFeatureReportProtocol, Execute
/// (the reader's answer is not read). Kly36: refused.
/// SerialBinary: SetConfigurationBlock3WithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetConfigurationBlock3Visitor final : public CommandVisitor {
public:
    explicit SetConfigurationBlock3Visitor(ReaderConfigurationBlock3 const& block);
    ~SetConfigurationBlock3Visitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock3 block_;
};

} // namespace VelProtocol
