/*
 * Each `Visit` overload builds the command for its protocol, runs it over the transport and stores
 * the result in `cardTypes_`, from which `GetResult` serves copies. A visit must therefore come
 * first: until one succeeds the list is empty. A later visit replaces the list instead of adding
 * to it, and an exception from `Execute` or `ValidateResponse` leaves the earlier list in place.
 */
#include "visitors/GetSupportedCardsVisitor.h"

#include "commands/GetSupportedCardsWithFeatureReportProtocol.h"
#include "commands/GetSupportedCardsWithKly36Protocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

GetSupportedCardsVisitor::GetSupportedCardsVisitor()
{
}

GetSupportedCardsVisitor::~GetSupportedCardsVisitor() = default;

void GetSupportedCardsVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

// Takes the result straight after `Execute`, without the `ValidateResponse` step of the other two
// overloads.
void GetSupportedCardsVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSupportedCardsWithFeatureReportProtocol command;
    command.Execute(transport);
    cardTypes_ = command.GetResult();
}

void GetSupportedCardsVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSupportedCardsWithKly36Protocol command;
    command.Execute(transport);
    // Must precede `GetResult`, so that a reply that fails the check never replaces `cardTypes_`.
    command.ValidateResponse();
    cardTypes_ = command.GetResult();
}

void GetSupportedCardsVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetSupportedCardsWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    cardTypes_ = command.GetResult();
}

std::vector<uint16_t> GetSupportedCardsVisitor::GetResult() const
{
    return cardTypes_;
}

} // namespace VelProtocol
