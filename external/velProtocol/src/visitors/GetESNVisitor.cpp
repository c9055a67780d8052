/*
 * Obtains the reader's ESN as text through a command object matched to the protocol. A supported
 * Visit runs the command and copies its text into esn_, which GetResult hands back later without
 * further traffic. Calling Visit again replaces the text with the newer reading.
 */
#include "visitors/GetESNVisitor.h"

#include "commands/GetESNWithFeatureReportProtocol.h"
#include "commands/GetESNWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetESNVisitor";
} // namespace

GetESNVisitor::GetESNVisitor()
{
}

GetESNVisitor::~GetESNVisitor() = default;

void GetESNVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetESNVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetESNWithFeatureReportProtocol command;
    command.Execute(transport);
    esn_ = command.GetResult();
}

void GetESNVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // The transport is left unused, and an ESN read earlier through another protocol stays
    // available.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetESNVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetESNWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    esn_ = command.GetResult();
}

// Empty until a Visit has succeeded, so an empty string can mean that nothing has been read yet.
std::string GetESNVisitor::GetResult() const
{
    return esn_;
}

} // namespace VelProtocol
