/*
 * Polls the MIFARE writer status, which only the FeatureReport protocol can deliver here. That
 * Visit runs one command from request to decoded status, while the other two overloads throw
 * before using the transport. The status is a snapshot: GetResult repeats the last one read, and a
 * new Visit is needed to see a change.
 */
#include "visitors/GetMifareWriterStatusVisitor.h"

#include "commands/GetMifareWriterStatusWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetMifareWriterStatusVisitor";
} // namespace

GetMifareWriterStatusVisitor::GetMifareWriterStatusVisitor() { }

GetMifareWriterStatusVisitor::~GetMifareWriterStatusVisitor() = default;

void GetMifareWriterStatusVisitor::ValidateArguments() const
{
    // Every value of the arguments is one the reader accepts.
}

void GetMifareWriterStatusVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetMifareWriterStatusWithFeatureReportProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // Decoded only after the reply check has returned, so status_ is not overwritten when that
    // check throws.
    MifareWriterStatus const status = command.GetResult();
    status_ = status;
}

void GetMifareWriterStatusVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void GetMifareWriterStatusVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    // Same refusal as for Kly36; any status read earlier remains in status_.
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

MifareWriterStatus GetMifareWriterStatusVisitor::GetResult() const
{
    return status_;
}

} // namespace VelProtocol
