#include "visitors/SetConfigurationBlock5Visitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetConfigurationBlock5WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
    auto& logger = GetLogManager(false, true);
}

SetConfigurationBlock5Visitor::SetConfigurationBlock5Visitor(ReaderConfigurationBlock5 const& block)
    : block_(block)
{
}

SetConfigurationBlock5Visitor::~SetConfigurationBlock5Visitor() = default;

void SetConfigurationBlock5Visitor::ValidateArguments() const
{
    // The whole block goes to the trace log before any check, so a refused
    // block can be seen as it was handed in.
    LogTrace(logger, "PROTOCOL",
        fmt::format("SetConfigurationBlock5Visitor::ValidateArguments() \n {}", block_.ToString(std::string())));
    // Every value of block 5 is a valid setting.
}

void SetConfigurationBlock5Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock5WithFeatureReportProtocol command(block_);
    command.Execute(transport);
}

void SetConfigurationBlock5Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "SetConfigurationBlock5Visitor", 60, "Visit");
}

void SetConfigurationBlock5Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock5WithSerialBinaryProtocol command(block_);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
