/*
 * Formatting needs no input and yields no result, so the visitor has no fields and can be used
 * again; each FeatureReport visit sends a new format command. Success shows only in `Visit`
 * returning without an exception.
 */
#include "visitors/MifareWriterFormatCardVisitor.h"

#include "commands/MifareWriterFormatCardWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "MifareWriterFormatCardVisitor";
} // namespace

MifareWriterFormatCardVisitor::MifareWriterFormatCardVisitor() { }

MifareWriterFormatCardVisitor::~MifareWriterFormatCardVisitor() = default;

void MifareWriterFormatCardVisitor::ValidateArguments() const
{
    // No arguments.
}

void MifareWriterFormatCardVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    // Checks nothing here, but keeps the same sequence as the visitors that do take arguments.
    ValidateArguments();
    MifareWriterFormatCardWithFeatureReportProtocol command;
    command.Execute(transport);
    // Turns a reply that reports failure into an exception, the caller's only notice that the
    // format did not succeed.
    command.ValidateResponse();
}

void MifareWriterFormatCardVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void MifareWriterFormatCardVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
