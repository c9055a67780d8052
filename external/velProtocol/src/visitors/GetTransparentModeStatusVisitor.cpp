/*
 * One protocol carries this query: its `Visit` executes the command, checks the reply and saves
 * the status record in `status_`, which `GetResult` copies out. The other two overloads throw
 * without using the transport, so the caller has to be ready for a `ProtocolException` that
 * depends on the reader's protocol alone.
 */
#include "visitors/GetTransparentModeStatusVisitor.h"

#include "commands/GetTransparentModeStatusWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetTransparentModeStatusVisitor";
} // namespace

GetTransparentModeStatusVisitor::GetTransparentModeStatusVisitor()
{
}

GetTransparentModeStatusVisitor::~GetTransparentModeStatusVisitor() = default;

void GetTransparentModeStatusVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetTransparentModeStatusVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetTransparentModeStatusWithFeatureReportProtocol command;
    command.Execute(transport);
    // Keeps `status_` untouched when the reply fails the check, because the assignment is then
    // never reached.
    command.ValidateResponse();
    status_ = command.GetResult();
}

void GetTransparentModeStatusVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetTransparentModeStatusVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 80, "Visit");
}

// Before the first successful visit this is the value-initialised record, not a status read from
// the reader.
TransparentModeStatusInformation GetTransparentModeStatusVisitor::GetResult() const
{
    return status_;
}

} // namespace VelProtocol
