#pragma once

#include "commands/ReaderConfigurationBlock1.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads configuration block 1 of the reader's active configuration (no
/// configuration is selected first).
/// FeatureReport: GetConfigurationBlock1WithFeatureReportProtocol, Execute,
/// GetResult (the command has no reply check). Kly36: refused.
/// SerialBinary: GetConfigurationBlock1WithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetConfigurationBlock1Visitor final : public CommandVisitor {
public:
    GetConfigurationBlock1Visitor() = default;
    ~GetConfigurationBlock1Visitor() override;

    /// The block read by the last successful Visit; all zero before.
    ReaderConfigurationBlock1 GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock1 result_{};
};

} // namespace VelProtocol
