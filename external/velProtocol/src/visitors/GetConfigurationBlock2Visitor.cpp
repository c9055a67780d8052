/*
 * Fetches configuration block 2 through a command matched to the protocol and holds it for
 * GetResult. The serial binary path validates the reply as a separate step, the FeatureReport path
 * goes straight from Execute to GetResult, and KLY36 throws.
 */
#include "visitors/GetConfigurationBlock2Visitor.h"

#include "commands/GetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetConfigurationBlock2Visitor::~GetConfigurationBlock2Visitor() = default;

void GetConfigurationBlock2Visitor::ValidateArguments() const
{
    // Reading a block takes no argument.
}

void GetConfigurationBlock2Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock2WithFeatureReportProtocol command;
    command.Execute(transport);
    // Overwrites the block of an earlier Visit; if Execute or GetResult throws, that earlier block
    // stays.
    result_ = command.GetResult();
}

void GetConfigurationBlock2Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Thrown without using the transport, so a refused call sends nothing to the reader.
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "GetConfigurationBlock2Visitor", 40, "Visit");
}

void GetConfigurationBlock2Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock2WithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    result_ = command.GetResult();
}

ReaderConfigurationBlock2 GetConfigurationBlock2Visitor::GetResult() const { return result_; }

} // namespace VelProtocol
