/*
 * Asks for the radio firmware version of the module named at construction. Both supported Visit
 * overloads validate the module type, pass it to a protocol-specific command and keep the decoded
 * version. The result survives in version_ after the command is destroyed, and GetResult reads it
 * from there.
 */
#include "visitors/GetRadioFirmwareVersionVisitor.h"

#include "commands/GetRadioFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetRadioFirmwareVersionVisitor";
} // namespace

GetRadioFirmwareVersionVisitor::GetRadioFirmwareVersionVisitor(FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetRadioFirmwareVersionVisitor::~GetRadioFirmwareVersionVisitor() = default;

void GetRadioFirmwareVersionVisitor::ValidateArguments() const
{
    // NotGiven is the only value refused; any other module type is passed on to the command as it
    // stands.
    if (moduleType_ == FirmwareVersionModuleType::NotGiven) {
        throw ProtocolException("Module type must be specified", kFile, 18, "ValidateArguments");
    }
}

void GetRadioFirmwareVersionVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetRadioFirmwareVersionWithFeatureReportProtocol command(moduleType_);
    command.Execute(transport);
    version_ = command.GetResult();
}

void GetRadioFirmwareVersionVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetRadioFirmwareVersionVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Runs ahead of the command so that a missing module type throws before anything is sent.
    ValidateArguments();
    GetRadioFirmwareVersionWithSerialBinaryProtocol command(moduleType_);
    command.Execute(transport);
    command.ValidateResponse();
    version_ = command.GetResult();
}

// Holds the value-initialised version until a Visit succeeds, so call this after Visit has
// returned normally.
MicrocontrollerFirmwareVersion GetRadioFirmwareVersionVisitor::GetResult() const
{
    return version_;
}

} // namespace VelProtocol
