#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the serial baud rate code, checking the reply first. SerialBinary
/// only; FeatureReport and Kly36 refuse.
class GetBaudRateVisitor final : public CommandVisitor {
public:
    GetBaudRateVisitor();
    ~GetBaudRateVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    SerialReaderBaudRate GetResult() const;

private:
    SerialReaderBaudRate baudRate_{};
};

} // namespace VelProtocol
