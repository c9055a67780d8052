/*
 * Gets the reader's part number as text over any of the three protocols. Each Visit overload
 * creates its own command type, executes it on the given transport and saves the text in
 * partNumber_. GetResult can then be called repeatedly without contacting the reader.
 */
#include "visitors/GetPartNumberVisitor.h"

#include "commands/GetPartNumberWithFeatureReportProtocol.h"
#include "commands/GetPartNumberWithKly36Protocol.h"
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

GetPartNumberVisitor::GetPartNumberVisitor()
{
}

GetPartNumberVisitor::~GetPartNumberVisitor() = default;

void GetPartNumberVisitor::ValidateArguments() const
{
    // No argument needs checking.
}

void GetPartNumberVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetPartNumberWithFeatureReportProtocol command;
    command.Execute(transport);
    partNumber_ = command.GetResult();
}

void GetPartNumberVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetPartNumberWithKly36Protocol command;
    command.Execute(transport);
    // The check sits between Execute and GetResult so that a reply it rejects by throwing is not
    // decoded into a part number.
    command.ValidateResponse();
    partNumber_ = command.GetResult();
}

void GetPartNumberVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetPartNumberWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    partNumber_ = command.GetResult();
}

// Yields an empty string before the first successful Visit, and the earlier text if a later Visit
// throws.
std::string GetPartNumberVisitor::GetResult() const
{
    return partNumber_;
}

} // namespace VelProtocol
