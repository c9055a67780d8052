#pragma once

#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes the extended configuration with its hash data. ValidateArguments
/// checks the records and their cross-field rules (field bits within the
/// application data's bit count, separator offsets contiguous, the encoding
/// within the header's storage size and leaving the application data its
/// two bytes) and the hash data's security state.
/// FeatureReport: SetExtendedConfigurationWithFeatureReportProtocol, Execute
/// (nothing is read back). Kly36: refused.
/// SerialBinary: SetExtendedConfigurationWithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetExtendedConfigurationVisitor final : public CommandVisitor {
public:
    SetExtendedConfigurationVisitor(VelCommon::ExtendedConfiguration const& configuration,
                                    VelCommon::HashData const& hashData);
    ~SetExtendedConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    VelCommon::ExtendedConfiguration configuration_;
    VelCommon::HashData hashData_;
};

} // namespace VelProtocol
