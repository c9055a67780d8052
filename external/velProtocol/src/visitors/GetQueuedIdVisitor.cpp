/*
 * Requests the queued card identifier, passing on the flags given at construction. The same flags
 * go into a new command on each supported Visit, so one visitor can be used for repeated reads
 * with identical options. The decoded record lands in queuedId_, where GetResult picks it up.
 */
#include "visitors/GetQueuedIdVisitor.h"

#include "commands/GetQueuedIdWithFeatureReportProtocol.h"
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetQueuedIdVisitor";
} // namespace

GetQueuedIdVisitor::GetQueuedIdVisitor(QueuedIdFlagParameters flags)
    : flags_(flags)
{
}

GetQueuedIdVisitor::~GetQueuedIdVisitor() = default;

void GetQueuedIdVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetQueuedIdVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The flags reach the command unchecked, since ValidateArguments accepts every combination.
    GetQueuedIdWithFeatureReportProtocol command(flags_);
    command.Execute(transport);
    queuedId_ = command.GetResult();
}

void GetQueuedIdVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetQueuedIdVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetQueuedIdWithSerialBinaryProtocol command(flags_);
    command.Execute(transport);
    command.ValidateResponse();
    queuedId_ = command.GetResult();
}

// A Visit that throws leaves the previous identifier here, so callers should not take the record
// as fresh after an exception.
QueuedIdInformation GetQueuedIdVisitor::GetResult() const
{
    return queuedId_;
}

} // namespace VelProtocol
