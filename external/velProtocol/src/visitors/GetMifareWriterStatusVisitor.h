/*
 * Declares a visitor whose only state is the last status read, written by a successful Visit and
 * copied out by GetResult.
 */
#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the MIFARE writer status.
/// FeatureReport: GetMifareWriterStatusWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`, `GetResult`. Kly36 and SerialBinary: refused.
class GetMifareWriterStatusVisitor final : public CommandVisitor {
public:
    GetMifareWriterStatusVisitor();
    ~GetMifareWriterStatusVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    MifareWriterStatus GetResult() const;

private:
    // Value-initialised, so calling GetResult before any Visit still returns a defined status.
    MifareWriterStatus status_{};
};

} // namespace VelProtocol
