/*
 * Retrieves the extended configuration with a short-lived command object and keeps it for the
 * caller. Both supported protocols follow the same order: execute, check the reply, then decode it
 * into result_. The command classes carry the protocol differences, which is why the protocol
 * arguments themselves are not used.
 */
#include "visitors/GetExtendedConfigurationVisitor.h"

#include "commands/GetExtendedConfigurationWithFeatureReportProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetExtendedConfigurationVisitor::~GetExtendedConfigurationVisitor() = default;

void GetExtendedConfigurationVisitor::ValidateArguments() const
{
    // Reading the extended configuration takes no argument.
}

void GetExtendedConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetExtendedConfigurationWithFeatureReportProtocol command;
    command.Execute(transport);
    // Must come after Execute, which obtains the reply, and before GetResult, so that an exception
    // from the check leaves result_ unchanged.
    command.ValidateResponse();
    result_ = command.GetResult();
}

void GetExtendedConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol",
                            "GetExtendedConfigurationVisitor", 38, "Visit");
}

void GetExtendedConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetExtendedConfigurationWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    result_ = command.GetResult();
}

// Returns by value, so changes a caller makes to the copy do not alter the stored configuration.
VelCommon::ExtendedConfiguration GetExtendedConfigurationVisitor::GetResult() const
{
    return result_;
}

} // namespace VelProtocol
