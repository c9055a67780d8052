#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Changes a key through the MIFARE writer (card key number 0 to 14, feature
/// flag 0 or 2).
/// FeatureReport: MifareWriterChangeKeyWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. Kly36 and SerialBinary: refused.
class MifareWriterChangeKeyVisitor final : public CommandVisitor {
public:
    explicit MifareWriterChangeKeyVisitor(MifareWriterKeyInformation const& keyInformation);
    ~MifareWriterChangeKeyVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    MifareWriterKeyInformation keyInformation_;
};

} // namespace VelProtocol
