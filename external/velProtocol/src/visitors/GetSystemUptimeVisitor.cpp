/*
 * A visit runs the uptime command of the chosen protocol and keeps the answer in `uptime_` until
 * `GetResult` is called. The value is assigned last, so a visit that throws leaves the previous
 * one unchanged.
 */
#include "visitors/GetSystemUptimeVisitor.h"

#include "commands/GetSystemUptimeWithFeatureReportProtocol.h"
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetSystemUptimeVisitor";
} // namespace

GetSystemUptimeVisitor::GetSystemUptimeVisitor()
{
}

GetSystemUptimeVisitor::~GetSystemUptimeVisitor() = default;

void GetSystemUptimeVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetSystemUptimeVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSystemUptimeWithFeatureReportProtocol command;
    command.Execute(transport);
    uptime_ = command.GetResult();
}

// Throws before touching the transport, so nothing is sent and `uptime_` keeps its value.
void GetSystemUptimeVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetSystemUptimeVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSystemUptimeWithSerialBinaryProtocol command;
    command.Execute(transport);
    // The reply is checked before it is read; a failed check skips the assignment below.
    command.ValidateResponse();
    uptime_ = command.GetResult();
}

// Returns 0 until a visit has succeeded, which a caller can't tell from a reported uptime of 0.
uint32_t GetSystemUptimeVisitor::GetResult() const
{
    return uptime_;
}

} // namespace VelProtocol
