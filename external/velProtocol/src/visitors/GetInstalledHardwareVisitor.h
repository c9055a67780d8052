#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the supported and installed modules. FeatureReport reads them; Kly36
/// and SerialBinary check the reply first.
class GetInstalledHardwareVisitor final : public CommandVisitor {
public:
    GetInstalledHardwareVisitor();
    ~GetInstalledHardwareVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    InstalledHardwareInformation GetResult() const;

private:
    InstalledHardwareInformation hardware_{};
};

} // namespace VelProtocol
