/*
 * The key information is copied at construction and checked only when a FeatureReport visit
 * begins, so an invalid value surfaces from `Visit`, not from the constructor. That visit then
 * sends the command and validates the reply, and returning normally is the only sign of success.
 * The other protocols throw at once, whatever the arguments hold.
 */
#include "visitors/MifareWriterChangeKeyVisitor.h"

#include "commands/MifareWriterChangeKeyWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/CommandVisitor.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "MifareWriterChangeKeyVisitor";
} // namespace

MifareWriterChangeKeyVisitor::MifareWriterChangeKeyVisitor(MifareWriterKeyInformation const& keyInformation)
    : keyInformation_(keyInformation)
{
}

MifareWriterChangeKeyVisitor::~MifareWriterChangeKeyVisitor() = default;

void MifareWriterChangeKeyVisitor::ValidateArguments() const
{
    // Both ends are allowed: key number 14 passes and 15 throws.
    ThrowProtocolExceptionForPropertyOutOfRange("Card Key number", keyInformation_.CardKeyNo, 0, 14);
    // The accepted flags aren't a range: 0 and 2 pass, while 1 is rejected.
    if (keyInformation_.FeatureFlag != 0 && keyInformation_.FeatureFlag != 2) {
        throw ProtocolException("Invalid FeatureFlag value was specified", kFile, 19, "ValidateArguments");
    }
}

void MifareWriterChangeKeyVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    // Runs before the command is built, so rejected key information never reaches the transport.
    ValidateArguments();
    MifareWriterChangeKeyWithFeatureReportProtocol command(keyInformation_);
    command.Execute(transport);
    command.ValidateResponse();
}

void MifareWriterChangeKeyVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void MifareWriterChangeKeyVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
