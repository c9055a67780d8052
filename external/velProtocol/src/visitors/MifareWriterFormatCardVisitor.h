#pragma once

#include <cstdint>

#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Formats the card through the MIFARE writer.
/// FeatureReport: MifareWriterFormatCardWithFeatureReportProtocol, `Execute`,
/// `ValidateResponse`. Kly36 and SerialBinary: refused.
class MifareWriterFormatCardVisitor final : public CommandVisitor {
public:
    MifareWriterFormatCardVisitor();
    ~MifareWriterFormatCardVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;
};

} // namespace VelProtocol
