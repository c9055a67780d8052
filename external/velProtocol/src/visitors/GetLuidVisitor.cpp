/*
 * Reads the LUID record from the reader and holds it until the caller asks for it. On the
 * supported protocols a local command performs the exchange, checks the reply and decodes it, and
 * luid_ is written last. The command is gone when Visit returns, so luid_ is the only thing that
 * outlives the exchange.
 */
#include "visitors/GetLuidVisitor.h"

#include "commands/GetLuidWithFeatureReportProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetLuidVisitor";
} // namespace

GetLuidVisitor::GetLuidVisitor()
{
}

GetLuidVisitor::~GetLuidVisitor() = default;

void GetLuidVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetLuidVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetLuidWithFeatureReportProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    luid_ = command.GetResult();
}

void GetLuidVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Throws at once, leaving luid_ as it was.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetLuidVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetLuidWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    luid_ = command.GetResult();
}

// Gives the value-initialised record when no Visit has succeeded yet.
LuidResponseInformation GetLuidVisitor::GetResult() const
{
    return luid_;
}

} // namespace VelProtocol
