/*
 * Fetches configuration block 5 by handing the exchange to a command object made for the protocol
 * in use. Each supported Visit overload builds a fresh command, runs it over the caller's
 * transport and stores the decoded block last. GetResult then returns a copy without contacting
 * the reader.
 */
#include "visitors/GetConfigurationBlock5Visitor.h"

#include "commands/GetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetConfigurationBlock5Visitor::~GetConfigurationBlock5Visitor() = default;

void GetConfigurationBlock5Visitor::ValidateArguments() const
{
    // Reading a block takes no argument.
}

void GetConfigurationBlock5Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock5WithFeatureReportProtocol command;
    command.Execute(transport);
    result_ = command.GetResult();
}

void GetConfigurationBlock5Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Thrown before the transport is touched, so nothing is sent and result_ keeps its earlier
    // block.
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "GetConfigurationBlock5Visitor", 40, "Visit");
}

void GetConfigurationBlock5Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock5WithSerialBinaryProtocol command;
    command.Execute(transport);
    // Stays ahead of GetResult so that a reply failing the check by exception never reaches
    // result_.
    command.ValidateResponse();
    result_ = command.GetResult();
}

ReaderConfigurationBlock5 GetConfigurationBlock5Visitor::GetResult() const { return result_; }

} // namespace VelProtocol
