#pragma once

#include <cstdint>
#include <vector>

#include "BleDataType.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Writes one section of the reader's BLE module configuration.
/// FeatureReport: SetBleBlobWithFeatureReportProtocol from the data type and
/// the data (10 ms poll delay, at most 100 polls, a delay of the command's
/// own), its own transfer `Execute`; nothing is checked after it (the command
/// itself refuses data of the wrong size for the section).
/// Kly36 and SerialBinary: refused.
class SetBleBlobVisitor final : public CommandVisitor {
public:
    SetBleBlobVisitor(VelCommon::BleDataType dataType, std::vector<uint8_t> const& data);
    ~SetBleBlobVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    VelCommon::BleDataType dataType_;
    std::vector<uint8_t> data_;
};

} // namespace VelProtocol
