#pragma once

#include <cstdint>

#include "FirmwareVersions.h"
#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the Bluetooth module's firmware version (module type 0xFF is refused).
/// FeatureReport reads it; Kly36 checks the reply before decoding it, so a
/// reader without the module or an error reply fails instead of yielding a
/// version made of reply characters; SerialBinary refuses.
class GetBluetoothFirmwareVersionVisitor final : public CommandVisitor {
public:
    explicit GetBluetoothFirmwareVersionVisitor(FirmwareVersionModuleType moduleType);
    ~GetBluetoothFirmwareVersionVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    BluetoothFirmwareVersion GetResult() const;

private:
    FirmwareVersionModuleType moduleType_;
    BluetoothFirmwareVersion version_{};
};

} // namespace VelProtocol
