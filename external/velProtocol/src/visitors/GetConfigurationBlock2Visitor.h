#pragma once

#include "commands/ReaderConfigurationBlock2.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads configuration block 2 of the reader's active configuration (no
/// configuration is selected first).
/// FeatureReport: GetConfigurationBlock2WithFeatureReportProtocol, Execute,
/// GetResult (the command has no reply check). Kly36: refused.
/// SerialBinary: GetConfigurationBlock2WithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetConfigurationBlock2Visitor final : public CommandVisitor {
public:
    GetConfigurationBlock2Visitor() = default;
    ~GetConfigurationBlock2Visitor() override;

    /// The block read by the last successful Visit; all zero before.
    ReaderConfigurationBlock2 GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock2 result_{};
};

} // namespace VelProtocol
