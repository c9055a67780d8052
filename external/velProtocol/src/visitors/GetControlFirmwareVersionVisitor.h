#pragma once

#include <cstdint>

#include "FirmwareVersions.h"
#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the control firmware version of a module (module type 0xFF is refused).
/// FeatureReport reads it; SerialBinary checks the reply first and decodes it
/// with the same version decoder; Kly36 refuses.
class GetControlFirmwareVersionVisitor final : public CommandVisitor {
public:
    explicit GetControlFirmwareVersionVisitor(FirmwareVersionModuleType moduleType);
    ~GetControlFirmwareVersionVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    MicrocontrollerFirmwareVersion GetResult() const;

private:
    FirmwareVersionModuleType moduleType_;
    MicrocontrollerFirmwareVersion version_{};
};

} // namespace VelProtocol
