#pragma once

#include <cstdint>
#include <string>

namespace VelTransport {
class Transport;
}

namespace VelProtocol {

class FeatureReportProtocol;
class Kly36Protocol;
class SerialBinaryProtocol;

/// One reader operation of the protocol engine, with its arguments and result
/// storage. A facade operation builds the visitor, calls `Accept` on the
/// reader's protocol object, then reads the results through the visitor's
/// accessors. Each `Visit` either refuses the operation (the protocol does
/// not offer it: nothing is checked or sent) or validates the arguments,
/// runs the protocol's command over the transport, checks the reply and
/// stores the results. Results change only when `Visit` succeeds. A visitor
/// serves one `Accept` on one thread.
class CommandVisitor {
public:
    CommandVisitor() = default;
    virtual ~CommandVisitor();
    CommandVisitor(CommandVisitor const&) = delete;
    CommandVisitor& operator=(CommandVisitor const&) = delete;

    /// Throws ProtocolException at the first argument out of range.
    virtual void ValidateArguments() const = 0;
    virtual void Visit(FeatureReportProtocol& protocol, VelTransport::Transport& transport) = 0;
    virtual void Visit(Kly36Protocol& protocol, VelTransport::Transport& transport) = 0;
    virtual void Visit(SerialBinaryProtocol& protocol, VelTransport::Transport& transport) = 0;
};

/// Returns when min <= value <= max; otherwise throws ProtocolException
/// "<name> setting must be between <min> and <max> inclusive".
void ThrowProtocolExceptionForPropertyOutOfRange(std::string const& name, int32_t value, int32_t min, int32_t max);

} // namespace VelProtocol
