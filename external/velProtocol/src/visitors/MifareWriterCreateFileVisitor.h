#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Creates a file on the card through the MIFARE writer.
/// FeatureReport: MifareWriterCreateFileWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. Kly36 and SerialBinary: refused.
class MifareWriterCreateFileVisitor final : public CommandVisitor {
public:
    explicit MifareWriterCreateFileVisitor(MifareWriterFileInformation const& fileInformation);
    ~MifareWriterCreateFileVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    MifareWriterFileInformation fileInformation_;
};

} // namespace VelProtocol
