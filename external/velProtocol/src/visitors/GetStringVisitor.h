#pragma once

#include <cstdint>
#include <string>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads reader string 1 to 8. FeatureReport and SerialBinary check the reply
/// before reading the text; Kly36 refuses.
class GetStringVisitor final : public CommandVisitor {
public:
    explicit GetStringVisitor(GetStringIndex index);
    ~GetStringVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::string GetResult() const;

private:
    GetStringIndex index_;
    std::string text_{};
};

} // namespace VelProtocol
