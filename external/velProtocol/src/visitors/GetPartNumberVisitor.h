#pragma once

#include <cstdint>
#include <string>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the part number. FeatureReport reads it; Kly36 and SerialBinary check
/// the reply first.
class GetPartNumberVisitor final : public CommandVisitor {
public:
    GetPartNumberVisitor();
    ~GetPartNumberVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::string GetResult() const;

private:
    std::string partNumber_{};
};

} // namespace VelProtocol
