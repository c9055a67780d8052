#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads bit count and card data together into one CardReadPayload (at most 32
/// data bytes; the rest keep their initial value). FeatureReport runs the bit
/// count command and stores the count at once, then the card data command: a
/// failing data command leaves the new count stored. SerialBinary runs one
/// card data command, checks its reply and takes both from it. Kly36 refuses.
class GetCardReadPayloadVisitor final : public CommandVisitor {
public:
    explicit GetCardReadPayloadVisitor(GetCardDataSizeParameters size);
    ~GetCardReadPayloadVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    CardReadPayload GetResult() const;

private:
    GetCardDataSizeParameters size_;
    CardReadPayload payload_{};
};

} // namespace VelProtocol
