/*
 * The configuration number is stored unchecked at construction and tested at the start of each
 * supported visit, before a command exists. The FeatureReport and SerialBinary paths then match:
 * execute, then validate the reply. The visitor remembers no outcome, so the caller should go on
 * to the block operations only if `Visit` returned normally.
 */
#include "visitors/SetActiveConfigurationVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/SetActiveConfigurationWithSerialBinaryProtocol.h"

namespace VelProtocol {

SetActiveConfigurationVisitor::SetActiveConfigurationVisitor(uint8_t configurationNumber)
    : configurationNumber_(configurationNumber)
{
}

SetActiveConfigurationVisitor::~SetActiveConfigurationVisitor() = default;

void SetActiveConfigurationVisitor::ValidateArguments() const
{
    // The type is unsigned, so an upper bound is enough: 3 passes and 4 throws.
    if (configurationNumber_ > 3) {
        throw ProtocolException("Configuration number must be between 0 and 3.", "SetActiveConfigurationVisitor", 19,
                                "ValidateArguments");
    }
}

void SetActiveConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetActiveConfigurationWithFeatureReportProtocol command(configurationNumber_);
    command.Execute(transport);
    // The block operations that follow act on whatever configuration is
    // active, so a switch the reader did not confirm must stop them here.
    command.ValidateResponse();
}

// Refuses before the number is checked, so even an invalid number such as 9 gives the
// unsupported-protocol error.
void SetActiveConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("SetActiveConfiguration is not supported by KLY36.", "SetActiveConfigurationVisitor", 40,
                            "Visit");
}

void SetActiveConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetActiveConfigurationWithSerialBinaryProtocol command(configurationNumber_);
    command.Execute(transport);
    // A reply that fails the check throws, so the caller doesn't carry on as if the switch had
    // been made.
    command.ValidateResponse();
}

} // namespace VelProtocol
