#pragma once

#include <cstdint>
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Makes the reader commit its working configuration to storage.
/// FeatureReport: WriteConfigurationWithFeatureReportProtocol, built without
/// arguments (its request has no place for the LUID flag, so the checked
/// flag does not reach the reader), Execute. Kly36: refused.
/// SerialBinary: WriteConfigurationWithSerialBinaryProtocol from
/// WriteLuidToFlash, Execute, ValidateResponse.
class WriteConfigurationVisitor final : public CommandVisitor {
public:
    /// writeLuidToFlash: 0 or 1, checked by ValidateArguments.
    explicit WriteConfigurationVisitor(uint8_t writeLuidToFlash);
    ~WriteConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    uint8_t writeLuidToFlash_;
};

} // namespace VelProtocol
