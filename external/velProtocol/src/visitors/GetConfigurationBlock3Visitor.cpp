/*
 * Reads configuration block 3 with a short-lived command per Visit and copies the decoded block
 * into result_. FeatureReport and serial binary are served, KLY36 throws, and GetResult can be
 * called repeatedly without reading again.
 */
#include "visitors/GetConfigurationBlock3Visitor.h"

#include "commands/GetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetConfigurationBlock3Visitor::~GetConfigurationBlock3Visitor() = default;

void GetConfigurationBlock3Visitor::ValidateArguments() const
{
    // Reading a block takes no argument.
}

void GetConfigurationBlock3Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The command lives for this call alone, so its result has to be copied into result_ before
    // the method returns.
    GetConfigurationBlock3WithFeatureReportProtocol command;
    command.Execute(transport);
    result_ = command.GetResult();
}

void GetConfigurationBlock3Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "GetConfigurationBlock3Visitor", 40, "Visit");
}

void GetConfigurationBlock3Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock3WithSerialBinaryProtocol command;
    command.Execute(transport);
    // Needs the reply that Execute obtained, and guards the decoding on the next line.
    command.ValidateResponse();
    result_ = command.GetResult();
}

ReaderConfigurationBlock3 GetConfigurationBlock3Visitor::GetResult() const { return result_; }

} // namespace VelProtocol
