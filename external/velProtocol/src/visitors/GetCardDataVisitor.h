#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the presented card's data (8 or 32 bytes by the size). FeatureReport
/// runs the card data command; SerialBinary logs a warning, runs the card data
/// command, checks its reply and keeps only the data. Kly36 refuses.
class GetCardDataVisitor final : public CommandVisitor {
public:
    explicit GetCardDataVisitor(GetCardDataSizeParameters size);
    ~GetCardDataVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::vector<uint8_t> GetResult() const;

private:
    GetCardDataSizeParameters size_;
    std::vector<uint8_t> cardData_{};
};

} // namespace VelProtocol
