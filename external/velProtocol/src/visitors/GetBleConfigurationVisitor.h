/*
 * Declares a visitor whose Visit overload, picked by the protocol's static type, either fetches
 * the settings or refuses. GetResult is a separate step, so the caller runs Visit first.
 */
#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the BLE settings.
/// FeatureReport: GetBleConfigurationWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`, `GetResult`. Kly36 and SerialBinary: refused.
class GetBleConfigurationVisitor final : public CommandVisitor {
public:
    GetBleConfigurationVisitor();
    ~GetBleConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    BleConfiguration GetResult() const;

private:
    // The braces value-initialize the record, so GetResult has a defined value even before a
    // Visit.
    BleConfiguration configuration_{};
};

} // namespace VelProtocol
