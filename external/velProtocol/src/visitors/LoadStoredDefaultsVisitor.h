#pragma once

#include <memory>

#include "common/TimeDelay.h"
#include "visitors/CommandVisitor.h"

namespace VelProtocol {

/// Makes the reader load its stored defaults into the working configuration.
/// FeatureReport: LoadStoredDefaultsWithFeatureReportProtocol, Execute (no
/// reply is read, no wait). Kly36: refused.
/// SerialBinary: LoadStoredDefaultsWithSerialBinaryProtocol, Execute,
/// ValidateResponse, then 1200 ms on the time delay so the reader has
/// settled before the next command; a failed check skips the wait.
/// No argument is checked.
class LoadStoredDefaultsVisitor final : public CommandVisitor {
public:
    /// A null time delay is replaced by a real VelCommon::TimeDelay.
    explicit LoadStoredDefaultsVisitor(std::unique_ptr<VelCommon::TimeDelay> timeDelay = nullptr);
    ~LoadStoredDefaultsVisitor() override;

    void ValidateArguments() const override;
    void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) override;
    void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) override;
    void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) override;

private:
    std::unique_ptr<VelCommon::TimeDelay> timeDelay_;
};

} // namespace VelProtocol
