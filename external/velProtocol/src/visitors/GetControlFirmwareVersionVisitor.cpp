/*
 * Asks the reader for the control firmware version of one module, chosen at construction and fixed
 * for the visitor's lifetime. Each supported Visit checks the module type, runs a
 * protocol-specific command built with it and caches the version. GetResult only returns that
 * cached copy, so a successful Visit has to come first.
 */
#include "visitors/GetControlFirmwareVersionVisitor.h"

#include "commands/GetControlFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetControlFirmwareVersionVisitor";
} // namespace

// Accepts NotGiven without complaint; the check waits until ValidateArguments runs.
GetControlFirmwareVersionVisitor::GetControlFirmwareVersionVisitor(FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetControlFirmwareVersionVisitor::~GetControlFirmwareVersionVisitor() = default;

void GetControlFirmwareVersionVisitor::ValidateArguments() const
{
    if (moduleType_ == FirmwareVersionModuleType::NotGiven) {
        throw ProtocolException("Module type must be specified", kFile, 18, "ValidateArguments");
    }
}

void GetControlFirmwareVersionVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Checked before the command is built, so an unspecified module type fails without any traffic
    // to the reader.
    ValidateArguments();
    GetControlFirmwareVersionWithFeatureReportProtocol command(moduleType_);
    command.Execute(transport);
    version_ = command.GetResult();
}

void GetControlFirmwareVersionVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Refuses without calling ValidateArguments, so even a NotGiven module type is reported here
    // as an unsupported protocol.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetControlFirmwareVersionVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetControlFirmwareVersionWithSerialBinaryProtocol command(moduleType_);
    command.Execute(transport);
    command.ValidateResponse();
    version_ = command.GetResult();
}

MicrocontrollerFirmwareVersion GetControlFirmwareVersionVisitor::GetResult() const
{
    return version_;
}

} // namespace VelProtocol
