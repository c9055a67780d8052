/*
 * Reads the BLE configuration record over FeatureReport and refuses the other two protocols. The
 * visit runs the command, checks the reply and copies the decoded record into the visitor, from
 * which GetResult returns it.
 */
#include "visitors/GetBleConfigurationVisitor.h"

#include "commands/GetBleConfigurationWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetBleConfigurationVisitor";
} // namespace

GetBleConfigurationVisitor::GetBleConfigurationVisitor() { }

GetBleConfigurationVisitor::~GetBleConfigurationVisitor() = default;

void GetBleConfigurationVisitor::ValidateArguments() const
{
    // Every value of the arguments is one the reader accepts.
}

void GetBleConfigurationVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBleConfigurationWithFeatureReportProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // Decoded into a local first, so an exception while fetching the result leaves the stored
    // record untouched.
    BleConfiguration const configuration = command.GetResult();
    configuration_ = configuration;
}

void GetBleConfigurationVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    // Refuses without using the transport or changing the stored record.
    throw ProtocolException("GetBleConfiguration command is not yet supported with the KLY36 Protocol", kFile, 37,
                            "Visit");
}

void GetBleConfigurationVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("GetBleConfiguration command is not yet supported with the Serial Binary Protocol", kFile,
                            42, "Visit");
}

BleConfiguration GetBleConfigurationVisitor::GetResult() const
{
    // Returns a copy by value, so the caller may keep it after the visitor is gone.
    return configuration_;
}

} // namespace VelProtocol
