#pragma once

#include "commands/ReaderConfigurationBlock3.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads configuration block 3 of the reader's active configuration (no
/// configuration is selected first).
/// FeatureReport: GetConfigurationBlock3WithFeatureReportProtocol, Execute,
/// GetResult (the command has no reply check). Kly36: refused.
/// SerialBinary: GetConfigurationBlock3WithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetConfigurationBlock3Visitor final : public CommandVisitor {
public:
    GetConfigurationBlock3Visitor() = default;
    ~GetConfigurationBlock3Visitor() override;

    /// The block read by the last successful Visit; all zero before.
    ReaderConfigurationBlock3 GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock3 result_{};
};

} // namespace VelProtocol
