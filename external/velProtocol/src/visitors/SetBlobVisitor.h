#pragma once

#include <cstdint>
#include <vector>

#include "BlobHeader.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes one smart-card configuration blob; the data must hold exactly the
/// header's DataLength bytes. It goes out zero-padded to whole 4-byte words.
/// FeatureReport: SetBlobWithFeatureReportProtocol from the header and the
/// data, `Execute`, `ValidateResponse`. Kly36 and SerialBinary: refused.
class SetBlobVisitor final : public CommandVisitor {
public:
    SetBlobVisitor(VelCommon::BlobHeader const& header, std::vector<uint8_t> const& data);
    ~SetBlobVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    VelCommon::BlobHeader header_;
    std::vector<uint8_t> data_;
};

} // namespace VelProtocol
