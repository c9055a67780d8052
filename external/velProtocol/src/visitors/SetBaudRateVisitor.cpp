/*
 * Only a SerialBinary visit does any work: it checks the stored rate, sends it with the command
 * and validates the reply. The FeatureReport and Kly36 overloads throw at once, so with them an
 * invalid rate is never the error reported.
 */
#include "visitors/SetBaudRateVisitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetBaudRateWithSerialBinaryProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetBaudRateVisitor";
} // namespace

SetBaudRateVisitor::SetBaudRateVisitor(SerialReaderBaudRate baudRate)
    : baudRate_(baudRate)
{
}

SetBaudRateVisitor::~SetBaudRateVisitor() = default;

void SetBaudRateVisitor::ValidateArguments() const
{
    // A C++ enumeration variable can hold a value that matches no enumerator, for instance after a
    // cast from an integer, so the numeric code is tested.
    auto const code = static_cast<uint8_t>(baudRate_);
    if (code > 4) {
        // The message shows the rejected code in upper-case hexadecimal: 5 appears as 0x5 and 26
        // as 0x1A.
        throw ProtocolException(fmt::format("Invalid baud rate specified for SetBaudRate command: 0x{:X}", code), kFile,
                                24, "ValidateArguments");
    }
}

void SetBaudRateVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Feature Report Protocol", kFile, 60, "Visit");
}

void SetBaudRateVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void SetBaudRateVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetBaudRateWithSerialBinaryProtocol command(baudRate_);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
