#pragma once

#include <cstdint>
#include <string>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the reader's ESN. FeatureReport reads it; SerialBinary checks the reply
/// first; Kly36 refuses.
class GetESNVisitor final : public CommandVisitor {
public:
    GetESNVisitor();
    ~GetESNVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::string GetResult() const;

private:
    std::string esn_{};
};

} // namespace VelProtocol
