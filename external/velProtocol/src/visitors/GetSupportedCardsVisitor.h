#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the card type codes the reader supports. FeatureReport reads them;
/// Kly36 and SerialBinary check the reply first.
class GetSupportedCardsVisitor final : public CommandVisitor {
public:
    GetSupportedCardsVisitor();
    ~GetSupportedCardsVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::vector<uint16_t> GetResult() const;

private:
    std::vector<uint16_t> cardTypes_{};
};

} // namespace VelProtocol
