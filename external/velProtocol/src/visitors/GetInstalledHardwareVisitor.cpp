/*
 * Queries which hardware modules the reader supports and has installed, over any of the three
 * protocols. The Visit overload picked by the protocol type creates the matching command, executes
 * it and stores the record in hardware_. All three paths fill the same field, so GetResult does
 * not depend on the protocol used.
 */
#include "visitors/GetInstalledHardwareVisitor.h"

#include "commands/GetInstalledHardwareWithFeatureReportProtocol.h"
#include "commands/GetInstalledHardwareWithKly36Protocol.h"
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

GetInstalledHardwareVisitor::GetInstalledHardwareVisitor()
{
}

GetInstalledHardwareVisitor::~GetInstalledHardwareVisitor() = default;

void GetInstalledHardwareVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetInstalledHardwareVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetInstalledHardwareWithFeatureReportProtocol command;
    command.Execute(transport);
    // Assigned only once Execute and GetResult have returned; an exception from either keeps the
    // previous record.
    hardware_ = command.GetResult();
}

void GetInstalledHardwareVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetInstalledHardwareWithKly36Protocol command;
    command.Execute(transport);
    // Here the reply check is a separate step that has to precede decoding, unlike in the
    // FeatureReport overload.
    command.ValidateResponse();
    hardware_ = command.GetResult();
}

void GetInstalledHardwareVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetInstalledHardwareWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    hardware_ = command.GetResult();
}

InstalledHardwareInformation GetInstalledHardwareVisitor::GetResult() const
{
    return hardware_;
}

} // namespace VelProtocol
