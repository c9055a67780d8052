#pragma once

#include <cstdint>
#include <vector>

#include "BleDataType.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads one section of the reader's BLE module configuration.
/// FeatureReport: GetBleBlobWithFeatureReportProtocol for the data type (10 ms
/// poll delay, at most 100 polls, a delay of the command's own), its own
/// transfer `Execute`, `ValidateResponse`, then `GetResult` into the data.
/// Kly36 and SerialBinary: refused.
class GetBleBlobVisitor final : public CommandVisitor {
public:
    explicit GetBleBlobVisitor(VelCommon::BleDataType dataType);
    ~GetBleBlobVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    std::vector<uint8_t> GetResult() const;

private:
    std::vector<uint8_t> data_{};
    VelCommon::BleDataType dataType_;
};

} // namespace VelProtocol
