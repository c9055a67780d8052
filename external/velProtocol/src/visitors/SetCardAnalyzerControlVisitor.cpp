/*
 * Sends a card analyzer control value over either of two protocols, feature report or serial
 * binary, each with a command class of its own. Both paths check the value first, then transfer,
 * then check the response; the KLY36 path throws at once.
 */
#include "visitors/SetCardAnalyzerControlVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetCardAnalyzerControlWithFeatureReportProtocol.h"
#include "commands/SetCardAnalyzerControlWithSerialBinaryProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetCardAnalyzerControlVisitor";
} // namespace

SetCardAnalyzerControlVisitor::SetCardAnalyzerControlVisitor(CardAnalyzerControlParameter control)
    : control_(control)
{
}

SetCardAnalyzerControlVisitor::~SetCardAnalyzerControlVisitor() = default;

void SetCardAnalyzerControlVisitor::ValidateArguments() const
{
    // The value is compared as an unsigned byte, so an upper limit is enough: 0, 1 and 2 pass, 3
    // throws.
    if (static_cast<uint8_t>(control_) > 2) {
        throw ProtocolException("Control command value is out of range", kFile, 18, "ValidateArguments");
    }
}

void SetCardAnalyzerControlVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetCardAnalyzerControlWithFeatureReportProtocol command(control_);
    command.Execute(transport);
    command.ValidateResponse();
}

void SetCardAnalyzerControlVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void SetCardAnalyzerControlVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetCardAnalyzerControlWithSerialBinaryProtocol command(control_);
    command.Execute(transport);
    // An exception from Execute leaves the method before this line, so the response is checked
    // only after a completed transfer.
    command.ValidateResponse();
}

} // namespace VelProtocol
