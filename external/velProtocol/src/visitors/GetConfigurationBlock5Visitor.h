#pragma once

#include "commands/ReaderConfigurationBlock5.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads configuration block 5 of the reader's active configuration (no
/// configuration is selected first).
/// FeatureReport: GetConfigurationBlock5WithFeatureReportProtocol, Execute,
/// GetResult (the command has no reply check). Kly36: refused.
/// SerialBinary: GetConfigurationBlock5WithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetConfigurationBlock5Visitor final : public CommandVisitor {
public:
    GetConfigurationBlock5Visitor() = default;
    ~GetConfigurationBlock5Visitor() override;

    /// The block read by the last successful Visit; all zero before.
    ReaderConfigurationBlock5 GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ReaderConfigurationBlock5 result_{};
};

} // namespace VelProtocol
