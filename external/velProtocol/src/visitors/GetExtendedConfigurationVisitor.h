#pragma once

#include "ExtendedConfiguration.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the extended (field and separator) configuration.
/// FeatureReport: GetExtendedConfigurationWithFeatureReportProtocol, Execute,
/// ValidateResponse, GetResult. Kly36: refused.
/// SerialBinary: GetExtendedConfigurationWithSerialBinaryProtocol, Execute,
/// ValidateResponse, GetResult. No argument is checked.
class GetExtendedConfigurationVisitor final : public CommandVisitor {
public:
    GetExtendedConfigurationVisitor() = default;
    ~GetExtendedConfigurationVisitor() override;

    /// The configuration read by the last successful Visit; all zero before.
    VelCommon::ExtendedConfiguration GetResult() const;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    VelCommon::ExtendedConfiguration result_{};
};

} // namespace VelProtocol
