#pragma once

#include "visitors/Protocol.h"

namespace VelProtocol {

/// The FeatureReport wire protocol: dispatches each visitor to its FeatureReport overload.
class FeatureReportProtocol final : public Protocol {
public:
    FeatureReportProtocol() = default;
    /// Writes a trace line; never throws (a logging failure goes to stderr).
    ~FeatureReportProtocol() override;

    void Accept(CommandVisitor& visitor, VelTransport::Transport& transport) override;
};

} // namespace VelProtocol
