#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Creates an application on the card through the MIFARE writer.
/// FeatureReport: MifareWriterCreateAidWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. Kly36 and SerialBinary: refused.
class MifareWriterCreateAidVisitor final : public CommandVisitor {
public:
    explicit MifareWriterCreateAidVisitor(MifareWriterAidInformation const& aidInformation);
    ~MifareWriterCreateAidVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    MifareWriterAidInformation aidInformation_;
};

} // namespace VelProtocol
