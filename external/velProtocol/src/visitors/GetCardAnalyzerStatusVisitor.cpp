/*
 * Reads the card analyzer's status over FeatureReport or serial binary and caches it for
 * GetResult, while KLY36 throws. The two working paths differ in where a bad reply is caught: one
 * relies on the command's GetResult, the other on an explicit ValidateResponse call.
 */
#include "visitors/GetCardAnalyzerStatusVisitor.h"

#include "commands/GetCardAnalyzerStatusWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetCardAnalyzerStatusVisitor";
} // namespace

GetCardAnalyzerStatusVisitor::GetCardAnalyzerStatusVisitor() { }

GetCardAnalyzerStatusVisitor::~GetCardAnalyzerStatusVisitor() = default;

void GetCardAnalyzerStatusVisitor::ValidateArguments() const
{
    // Every value of the arguments is one the reader accepts.
}

void GetCardAnalyzerStatusVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The FeatureReport command has no separate check: GetResult itself
    // refuses a missing, foreign or short reply.
    GetCardAnalyzerStatusWithFeatureReportProtocol command;
    command.Execute(transport);
    CardAnalyzerStatus const status = command.GetResult();
    // A refused reply throws on the line above, so status_ is replaced by a decoded status or not
    // at all.
    status_ = status;
}

void GetCardAnalyzerStatusVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void GetCardAnalyzerStatusVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetCardAnalyzerStatusWithSerialBinaryProtocol command;
    command.Execute(transport);
    // Unlike the FeatureReport path, this one checks the reply as its own step, which has to come
    // before GetResult.
    command.ValidateResponse();
    CardAnalyzerStatus const status = command.GetResult();
    status_ = status;
}

CardAnalyzerStatus GetCardAnalyzerStatusVisitor::GetResult() const
{
    // Returns 0 when no Visit has succeeded yet, which a caller can't tell from a status of 0 that
    // was read.
    return status_;
}

} // namespace VelProtocol
