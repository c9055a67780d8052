#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads the beeper volume. FeatureReport reads it; SerialBinary checks the
/// reply first; Kly36 refuses.
class GetBeeperVolumeVisitor final : public CommandVisitor {
public:
    GetBeeperVolumeVisitor();
    ~GetBeeperVolumeVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    BeepVolume GetResult() const;

private:
    BeepVolume volume_{};
};

} // namespace VelProtocol
