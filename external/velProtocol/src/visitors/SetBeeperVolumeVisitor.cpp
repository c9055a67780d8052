/*
 * The volume is stored at construction, and all three protocols support setting it. Their
 * overloads follow the same steps and differ only in the command class: check the volume, execute,
 * validate the reply. A change to that sequence has to be made in each of the three.
 */
#include "visitors/SetBeeperVolumeVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetBeeperVolumeWithFeatureReportProtocol.h"
#include "commands/SetBeeperVolumeWithKly36Protocol.h"
#include "commands/SetBeeperVolumeWithSerialBinaryProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetBeeperVolumeVisitor";
} // namespace

SetBeeperVolumeVisitor::SetBeeperVolumeVisitor(BeepVolume volume)
    : volume_(volume)
{
}

SetBeeperVolumeVisitor::~SetBeeperVolumeVisitor() = default;

void SetBeeperVolumeVisitor::ValidateArguments() const
{
    // Compares the numeric code because a cast can put an undeclared value in the enumeration; 3
    // passes and 4 throws.
    if (static_cast<uint8_t>(volume_) > 3) {
        throw ProtocolException("Beep volume is out of range", kFile, 18, "ValidateArguments");
    }
}

void SetBeeperVolumeVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Stops an out-of-range volume before a command is built or anything is sent.
    ValidateArguments();
    SetBeeperVolumeWithFeatureReportProtocol command(volume_);
    command.Execute(transport);
    command.ValidateResponse();
}

void SetBeeperVolumeVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetBeeperVolumeWithKly36Protocol command(volume_);
    command.Execute(transport);
    command.ValidateResponse();
}

void SetBeeperVolumeVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetBeeperVolumeWithSerialBinaryProtocol command(volume_);
    command.Execute(transport);
    // Returning normally from here is how the caller learns that the reply passed, as the visitor
    // stores no result.
    command.ValidateResponse();
}

} // namespace VelProtocol
