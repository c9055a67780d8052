#pragma once

namespace VelTransport {
class Transport;
}

namespace VelProtocol {

class CommandVisitor;

/// The wire protocol of one reader. Stateless: one object serves every
/// operation of its reader. `Accept` hands the visitor back the overload of
/// `Visit` for the concrete protocol class (double dispatch) and adds nothing
/// to the call: whatever `Visit` throws passes through unchanged.
class Protocol {
public:
    Protocol() = default;
    virtual ~Protocol();
    Protocol(Protocol const&) = delete;
    Protocol& operator=(Protocol const&) = delete;

    /// Runs the visitor's operation for this protocol over the transport.
    virtual void Accept(CommandVisitor& visitor, VelTransport::Transport& transport) = 0;
};

} // namespace VelProtocol
