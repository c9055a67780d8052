#pragma once

#include <cstdint>
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Makes configuration 0 to 3 the reader's active one; the block operations
/// that follow it act on that configuration.
/// FeatureReport: SetActiveConfigurationWithFeatureReportProtocol, Execute,
/// ValidateResponse (a refused switch must not let later block writes land
/// in whatever configuration happens to be active). Kly36: refused.
/// SerialBinary: SetActiveConfigurationWithSerialBinaryProtocol, Execute,
/// ValidateResponse.
class SetActiveConfigurationVisitor final : public CommandVisitor {
public:
    explicit SetActiveConfigurationVisitor(uint8_t configurationNumber);
    ~SetActiveConfigurationVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    uint8_t configurationNumber_;
};

} // namespace VelProtocol
