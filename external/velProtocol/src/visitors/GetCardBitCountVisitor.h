#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the bit count of the presented card. FeatureReport runs the bit count
/// command (it carries no size; the size is still validated). SerialBinary logs
/// a warning, then runs the card data command from the size, checks its reply
/// and keeps only the bit count. Kly36 refuses.
class GetCardBitCountVisitor final : public CommandVisitor {
public:
    explicit GetCardBitCountVisitor(GetCardDataSizeParameters size);
    ~GetCardBitCountVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    uint8_t GetResult() const;

private:
    GetCardDataSizeParameters size_;
    uint8_t bitCount_{0};
};

} // namespace VelProtocol
