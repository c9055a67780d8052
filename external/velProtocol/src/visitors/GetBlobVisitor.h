#pragma once

#include <cstdint>
#include <vector>

#include "BlobHeader.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads one smart-card configuration blob named by its header, in
/// (DataLength + 3) / 4 words.
/// FeatureReport: GetBlobWithFeatureReportProtocol from the header, `Execute`,
/// `ValidateResponse`, `GetResult` into the data. Kly36 and SerialBinary:
/// refused.
class GetBlobVisitor final : public CommandVisitor {
public:
    explicit GetBlobVisitor(VelCommon::BlobHeader const& header);
    ~GetBlobVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::vector<uint8_t> GetResult() const;

private:
    std::vector<uint8_t> data_{};
    VelCommon::BlobHeader header_;
};

} // namespace VelProtocol
