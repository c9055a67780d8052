/*
 * Reads the beeper volume over FeatureReport or SerialBinary and refuses Kly36. Each supported
 * visit runs its own command type, but both store into the same member, so the caller reads the
 * volume the same way whichever protocol was used.
 */
#include "visitors/GetBeeperVolumeVisitor.h"

#include "commands/GetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetBeeperVolumeVisitor";
} // namespace

GetBeeperVolumeVisitor::GetBeeperVolumeVisitor()
{
}

GetBeeperVolumeVisitor::~GetBeeperVolumeVisitor() = default;

void GetBeeperVolumeVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetBeeperVolumeVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBeeperVolumeWithFeatureReportProtocol command;
    command.Execute(transport);
    // Takes the volume straight from the command, with no separate ValidateResponse step as in the
    // SerialBinary visit.
    volume_ = command.GetResult();
}

void GetBeeperVolumeVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetBeeperVolumeVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBeeperVolumeWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // The reply has passed its check by now; an exception before this line leaves volume_
    // unchanged.
    volume_ = command.GetResult();
}

BeepVolume GetBeeperVolumeVisitor::GetResult() const
{
    // Gives the zero value until a visit has succeeded.
    return volume_;
}

} // namespace VelProtocol
