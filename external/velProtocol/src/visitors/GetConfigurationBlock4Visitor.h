#pragma once

#include "commands/ReaderConfigurationBlock4.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads configuration block 4 of the reader's active configuration (no
/// configuration is selected first).
/// FeatureReport: GetConfigurationBlock4WithFeatureReportProtocol, Execute,
/// GetResult (the command has no reply check). Kly36: refused.
/// SerialBinary: GetConfigurationBlock4WithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetConfigurationBlock4Visitor final : public CommandVisitor {
public:
    GetConfigurationBlock4Visitor() = default;
    ~GetConfigurationBlock4Visitor() override;

    /// The block read by the last successful Visit; all zero before.
    ReaderConfigurationBlock4 GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock4 result_{};
};

} // namespace VelProtocol
