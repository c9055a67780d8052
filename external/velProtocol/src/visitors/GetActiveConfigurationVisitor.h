#pragma once

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads which configuration is active. The result is cleared before the
/// command runs, so a failed Visit leaves it all zero.
/// FeatureReport: GetActiveConfigurationWithFeatureReportProtocol, Execute,
/// ValidateResponse, ParseResult. Kly36: refused.
/// SerialBinary: GetActiveConfigurationWithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetActiveConfigurationVisitor final : public CommandVisitor {
public:
    GetActiveConfigurationVisitor() = default;
    ~GetActiveConfigurationVisitor() override;

    /// The record read by the last successful Visit; all zero otherwise.
    ActiveConfigurationInformation GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    ActiveConfigurationInformation result_{};
};

} // namespace VelProtocol
