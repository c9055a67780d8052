/*
 * Fetches card analyzer records for a card count fixed at construction. The FeatureReport and
 * serial binary paths take the same steps with different command classes: check the count, hand
 * over blank records, execute, validate the reply, then store the filled records for GetResult.
 * KLY36 throws.
 */
#include "visitors/GetCardAnalyzerDataVisitor.h"

#include <utility>

#include "commands/GetCardAnalyzerDataWithFeatureReportProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetCardAnalyzerDataVisitor";
// One zero-filled record per card, for the command to fill in.
std::vector<CardAnalyzerData> ZeroRecords(int32_t cardCount)
{
    // The count must already be positive: the cast would turn -1 into a huge size_t and the
    // allocation would fail.
    return std::vector<CardAnalyzerData>(static_cast<size_t>(cardCount), CardAnalyzerData{});
}
} // namespace

GetCardAnalyzerDataVisitor::GetCardAnalyzerDataVisitor(int32_t cardCount)
    : cardCount_(cardCount)
{
}

GetCardAnalyzerDataVisitor::~GetCardAnalyzerDataVisitor() = default;

void GetCardAnalyzerDataVisitor::ValidateArguments() const
{
    // Refuses 0 and negative counts, while 1 is the smallest that passes; no upper limit is
    // applied here.
    if (cardCount_ <= 0) {
        throw ProtocolException("Invalid card count specified", kFile, 16, "ValidateArguments");
    }
}

void GetCardAnalyzerDataVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    // A count of 3 passes 3 blank records along with the number 3, so the two arguments agree.
    GetCardAnalyzerDataWithFeatureReportProtocol command(cardCount_, ZeroRecords(cardCount_));
    command.Execute(transport);
    command.ValidateResponse();
    std::vector<CardAnalyzerData> records = command.GetResult();
    records_ = std::move(records);
}

void GetCardAnalyzerDataVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void GetCardAnalyzerDataVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetCardAnalyzerDataWithSerialBinaryProtocol command(cardCount_, ZeroRecords(cardCount_));
    command.Execute(transport);
    command.ValidateResponse();
    std::vector<CardAnalyzerData> records = command.GetResult();
    // Reached after the reply was accepted; a failed read keeps the records of an earlier one.
    records_ = std::move(records);
}

std::vector<CardAnalyzerData> GetCardAnalyzerDataVisitor::GetResult() const
{
    return records_;
}

} // namespace VelProtocol
