/*
 * Asks the reader for the firmware version of the module type fixed at construction, over
 * FeatureReport or KLY36. Each of these paths validates the type, runs a command built for its
 * protocol and stores the decoded version, which GetResult then hands out. The serial binary path
 * throws instead.
 */
#include "visitors/GetBluetoothFirmwareVersionVisitor.h"

#include "commands/GetBluetoothFirmwareVersionWithFeatureReportProtocol.h"
#include "commands/GetBluetoothFirmwareVersionWithKly36Protocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetBluetoothFirmwareVersionVisitor";
} // namespace

GetBluetoothFirmwareVersionVisitor::GetBluetoothFirmwareVersionVisitor(FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetBluetoothFirmwareVersionVisitor::~GetBluetoothFirmwareVersionVisitor() = default;

void GetBluetoothFirmwareVersionVisitor::ValidateArguments() const
{
    // This runs before a command is built, so an unspecified module type causes no traffic on the
    // transport.
    if (moduleType_ == FirmwareVersionModuleType::NotGiven) {
        throw ProtocolException("Module type must be specified", kFile, 19, "ValidateArguments");
    }
}

void GetBluetoothFirmwareVersionVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBluetoothFirmwareVersionWithFeatureReportProtocol command(moduleType_);
    command.Execute(transport);
    // The assignment happens after GetResult returns; if Execute or GetResult throws, version_
    // keeps its earlier value.
    version_ = command.GetResult();
}

void GetBluetoothFirmwareVersionVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Without the check an error reply, or a reader without the module,
    // would decode into a version made of reply characters.
    ValidateArguments();
    GetBluetoothFirmwareVersionWithKly36Protocol command(moduleType_);
    command.Execute(transport);
    // Must stay between Execute and GetResult, because it needs the reply and has to reject a bad
    // one before decoding.
    command.ValidateResponse();
    version_ = command.GetResult();
}

void GetBluetoothFirmwareVersionVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 80, "Visit");
}

BluetoothFirmwareVersion GetBluetoothFirmwareVersionVisitor::GetResult() const
{
    return version_;
}

} // namespace VelProtocol
