#pragma once

#include <cstdint>

#include "commands/ProtocolRecords.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Reads or writes a module's state (module id and state must not be 0) and
/// keeps the state the reader answers with. FeatureReport checks the reply
/// first; Kly36 and SerialBinary refuse.
class ConfigureModuleStateVisitor final : public CommandVisitor {
public:
    ConfigureModuleStateVisitor(ReaderModuleAction action, ReaderModuleId moduleId, ReaderModuleState state);
    ~ConfigureModuleStateVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

    ReaderModuleState GetResult() const;

private:
    ReaderModuleAction action_;
    ReaderModuleId moduleId_;
    ReaderModuleState state_;
    ReaderModuleState resultState_{};
};

} // namespace VelProtocol
