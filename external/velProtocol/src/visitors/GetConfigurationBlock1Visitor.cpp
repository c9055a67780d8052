/*
 * Reads configuration block 1 into result_ over FeatureReport or serial binary, and throws for
 * KLY36. Each Visit builds a fresh command, so no reply carries over from one read to the next;
 * result_ is what survives for GetResult.
 */
#include "visitors/GetConfigurationBlock1Visitor.h"

#include "commands/GetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetConfigurationBlock1Visitor::~GetConfigurationBlock1Visitor() = default;

void GetConfigurationBlock1Visitor::ValidateArguments() const
{
    // Reading a block takes no argument.
}

void GetConfigurationBlock1Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock1WithFeatureReportProtocol command;
    command.Execute(transport);
    result_ = command.GetResult();
}

void GetConfigurationBlock1Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "GetConfigurationBlock1Visitor", 40, "Visit");
}

void GetConfigurationBlock1Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetConfigurationBlock1WithSerialBinaryProtocol command;
    command.Execute(transport);
    // Throwing here skips the assignment below, so a rejected reply can't replace a block read
    // earlier.
    command.ValidateResponse();
    result_ = command.GetResult();
}

// Returns a copy, so a caller can edit the block without changing what the visitor holds.
ReaderConfigurationBlock1 GetConfigurationBlock1Visitor::GetResult() const { return result_; }

} // namespace VelProtocol
