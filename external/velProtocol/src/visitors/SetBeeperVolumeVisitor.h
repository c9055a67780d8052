#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Sets the beeper volume (0 to 3) and checks the reader's reply on every protocol.
class SetBeeperVolumeVisitor final : public CommandVisitor {
public:
    explicit SetBeeperVolumeVisitor(BeepVolume volume);
    ~SetBeeperVolumeVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    BeepVolume volume_;
};

} // namespace VelProtocol
