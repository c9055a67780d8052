/*
 * Asks the reader to store its configuration, carrying a flag that only the SerialBinary request
 * uses. The flag stays a raw byte until it has been validated, and is turned into a bool only when
 * that command is built.
 */
#include "visitors/WriteConfigurationVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/WriteConfigurationWithFeatureReportProtocol.h"
#include "commands/WriteConfigurationWithSerialBinaryProtocol.h"

namespace VelProtocol {

WriteConfigurationVisitor::WriteConfigurationVisitor(uint8_t writeLuidToFlash)
    : writeLuidToFlash_(writeLuidToFlash)
{
}

WriteConfigurationVisitor::~WriteConfigurationVisitor() = default;

void WriteConfigurationVisitor::ValidateArguments() const
{
    // Rejecting 2 to 255 matters because the later comparison with 1 would silently turn such
    // values into false.
    if (writeLuidToFlash_ != 0 && writeLuidToFlash_ != 1) {
        throw ProtocolException("WriteLuidToFlash parameter value must be 0 or 1.", "WriteConfigurationVisitor", 18,
                                "ValidateArguments");
    }
}

void WriteConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Checked although the flag is not sent, so a bad value fails alike on both supported
    // protocols.
    ValidateArguments();
    // The FeatureReport request has no place for the LUID flag.
    WriteConfigurationWithFeatureReportProtocol command;
    command.Execute(transport);
}

void WriteConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", "WriteConfigurationVisitor",
                            40, "Visit");
}

void WriteConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    WriteConfigurationWithSerialBinaryProtocol command(writeLuidToFlash_ == 1);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
