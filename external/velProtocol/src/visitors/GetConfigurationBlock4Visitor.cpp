/*
 * Reads configuration block 4 over FeatureReport or serial binary and keeps it for GetResult,
 * while KLY36 throws. Both reading paths store the block as their last step, so an exception on
 * the way leaves the visitor's earlier result intact.
 */
#include "visitors/GetConfigurationBlock4Visitor.h"

#include "commands/GetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetConfigurationBlock4Visitor::~GetConfigurationBlock4Visitor() = default;

void GetConfigurationBlock4Visitor::ValidateArguments() const
{
    // Reading a block takes no argument.
}

void GetConfigurationBlock4Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Does nothing for this visitor, but keeps the same validate-then-execute order as the
    // visitors that take arguments.
    ValidateArguments();
    GetConfigurationBlock4WithFeatureReportProtocol command;
    command.Execute(transport);
    result_ = command.GetResult();
}

void GetConfigurationBlock4Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "GetConfigurationBlock4Visitor", 40, "Visit");
}

void GetConfigurationBlock4Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock4WithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    result_ = command.GetResult();
}

// Does no I/O: it copies the stored block, so a fresh value needs another Visit.
ReaderConfigurationBlock4 GetConfigurationBlock4Visitor::GetResult() const { return result_; }

} // namespace VelProtocol
