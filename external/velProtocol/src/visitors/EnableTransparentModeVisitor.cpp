/*
 * Sends the transparent mode switch over FeatureReport and refuses it for the other two protocols.
 * Nothing is stored from the reply, so a normal return from the visit is the only sign of success.
 */
#include "visitors/EnableTransparentModeVisitor.h"

#include "commands/EnableTransparentModeWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "EnableTransparentModeVisitor";
} // namespace

EnableTransparentModeVisitor::EnableTransparentModeVisitor(bool enable)
    : enable_(enable)
{
}

EnableTransparentModeVisitor::~EnableTransparentModeVisitor() = default;

void EnableTransparentModeVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void EnableTransparentModeVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The command takes the switch as a byte: true becomes 1 and false becomes 0.
    EnableTransparentModeWithFeatureReportProtocol command(static_cast<uint8_t>(enable_ ? 1 : 0));
    command.Execute(transport);
    // Runs after Execute because it is the reply to that exchange that gets checked.
    command.ValidateResponse();
}

void EnableTransparentModeVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Refused before any command is built, so the transport is not touched.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void EnableTransparentModeVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 80, "Visit");
}

} // namespace VelProtocol
