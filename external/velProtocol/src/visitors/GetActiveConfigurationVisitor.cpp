/*
 * Reads the active configuration record over FeatureReport or SerialBinary and refuses Kly36. Both
 * supported visits follow the same path: clear the stored record, run the protocol's own command,
 * check the reply and store the decoded record for GetResult.
 */
#include "visitors/GetActiveConfigurationVisitor.h"

#include "commands/GetActiveConfigurationWithFeatureReportProtocol.h"
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetActiveConfigurationVisitor::~GetActiveConfigurationVisitor() = default;

void GetActiveConfigurationVisitor::ValidateArguments() const
{
    // Reading the active configuration takes no argument.
}

void GetActiveConfigurationVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Cleared first: a failed read must not leave an earlier answer behind.
    result_ = ActiveConfigurationInformation{};
    ValidateArguments();
    GetActiveConfigurationWithFeatureReportProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // Reached only when Execute and ValidateResponse have not thrown, so the record comes from a
    // reply that passed its check.
    result_ = command.ParseResult();
}

void GetActiveConfigurationVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("GetActiveConfiguration is not supported by the KLY36 protocol.",
                            "GetActiveConfigurationVisitor", 38, "Visit");
}

void GetActiveConfigurationVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Cleared before sending, as in the FeatureReport visit: if Execute throws, GetResult returns
    // the zeroed record and not one from an earlier read.
    result_ = ActiveConfigurationInformation{};
    ValidateArguments();
    GetActiveConfigurationWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    result_ = command.GetResult();
}

ActiveConfigurationInformation GetActiveConfigurationVisitor::GetResult() const
{
    // Returns a copy, so the caller's record is unaffected by a later visit.
    return result_;
}

} // namespace VelProtocol
