#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes the BLE settings; the tap-in RSSI and the transmit power must be
/// among the values the module knows (the settings byte is not checked).
/// FeatureReport: SetBleConfigurationWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. Kly36 and SerialBinary: refused.
class SetBleConfigurationVisitor final : public CommandVisitor {
public:
    explicit SetBleConfigurationVisitor(BleConfiguration const& configuration);
    ~SetBleConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    BleConfiguration configuration_;
};

} // namespace VelProtocol
