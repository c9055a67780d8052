#pragma once

#include "visitors/Protocol.h"

namespace VelProtocol {

/// The SerialBinary wire protocol: dispatches each visitor to its SerialBinary overload.
class SerialBinaryProtocol final : public Protocol {
public:
    SerialBinaryProtocol() = default;
    /// Writes a trace line; never throws (a logging failure goes to stderr).
    ~SerialBinaryProtocol() override;

    void Accept(CommandVisitor& visitor, VelTransport::Transport& transport) override;
};

} // namespace VelProtocol
