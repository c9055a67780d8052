/*
 * Reads the reader's serial baud rate code, which SerialBinary alone provides here. The visit runs
 * the command, checks the reply and stores the code, and GetResult hands it out afterwards.
 */
#include "visitors/GetBaudRateVisitor.h"

#include "commands/GetBaudRateWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetBaudRateVisitor";
} // namespace

GetBaudRateVisitor::GetBaudRateVisitor()
{
}

GetBaudRateVisitor::~GetBaudRateVisitor() = default;

void GetBaudRateVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetBaudRateVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Throws before anything is sent and leaves baudRate_ as it was.
    throw ProtocolException("This command is not yet supported with the Feature Report Protocol", kFile, 60, "Visit");
}

void GetBaudRateVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetBaudRateVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBaudRateWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // Stored last, so a failed exchange or a rejected reply keeps the previous value.
    baudRate_ = command.GetResult();
}

SerialReaderBaudRate GetBaudRateVisitor::GetResult() const
{
    // Before a successful visit this is the zero value of the enum, not a rate read from the
    // reader.
    return baudRate_;
}

} // namespace VelProtocol
