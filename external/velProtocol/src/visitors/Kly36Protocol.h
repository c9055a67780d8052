#pragma once

#include "visitors/Protocol.h"

namespace VelProtocol {

/// The Kly36 wire protocol: dispatches each visitor to its Kly36 overload.
class Kly36Protocol final : public Protocol {
public:
    Kly36Protocol() = default;
    /// Writes a trace line; never throws (a logging failure goes to stderr).
    ~Kly36Protocol() override;

    void Accept(CommandVisitor& visitor, VelTransport::Transport& transport) override;
};

} // namespace VelProtocol
