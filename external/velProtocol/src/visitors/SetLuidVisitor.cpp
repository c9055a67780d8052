/*
 * Passes one 16-bit LUID, fixed at construction, to the command of the protocol in use.
 * FeatureReport finishes once the command has executed, SerialBinary goes on to check the reply,
 * and KLY36 throws without touching the transport.
 */
#include "visitors/SetLuidVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetLuidWithFeatureReportProtocol.h"
#include "commands/SetLuidWithSerialBinaryProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetLuidVisitor";
} // namespace

SetLuidVisitor::SetLuidVisitor(uint16_t luid)
    : luid_(luid)
{
}

SetLuidVisitor::~SetLuidVisitor() = default;

void SetLuidVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void SetLuidVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Has no effect at present, but a check added to ValidateArguments would take effect here
    // before anything is sent.
    ValidateArguments();
    SetLuidWithFeatureReportProtocol command(luid_);
    command.Execute(transport);
}

void SetLuidVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void SetLuidVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetLuidWithSerialBinaryProtocol command(luid_);
    command.Execute(transport);
    // Comes after Execute because it judges the reply to that exchange.
    command.ValidateResponse();
}

} // namespace VelProtocol
