#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Sets the serial baud rate code (0 to 4) and checks the reply. SerialBinary
/// only; FeatureReport and Kly36 refuse.
class SetBaudRateVisitor final : public CommandVisitor {
public:
    explicit SetBaudRateVisitor(SerialReaderBaudRate baudRate);
    ~SetBaudRateVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    SerialReaderBaudRate baudRate_;
};

} // namespace VelProtocol
