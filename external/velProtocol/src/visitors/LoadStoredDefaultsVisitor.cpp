#include "visitors/LoadStoredDefaultsVisitor.h"

#include <utility>

#include "commands/LoadStoredDefaultsWithFeatureReportProtocol.h"
#include "commands/LoadStoredDefaultsWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
// A SerialBinary reader answers before it has finished reloading; commands
// sent sooner would see the old configuration.
constexpr int kSettleMilliseconds = 1200;
} // namespace

LoadStoredDefaultsVisitor::LoadStoredDefaultsVisitor(std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
{
}

LoadStoredDefaultsVisitor::~LoadStoredDefaultsVisitor() = default;

void LoadStoredDefaultsVisitor::ValidateArguments() const
{
    // Loading the stored defaults takes no argument.
}

void LoadStoredDefaultsVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    LoadStoredDefaultsWithFeatureReportProtocol command;
    command.Execute(transport);
}

void LoadStoredDefaultsVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", "LoadStoredDefaultsVisitor",
                            40, "Visit");
}

void LoadStoredDefaultsVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    LoadStoredDefaultsWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    timeDelay_->DelayMilliseconds(kSettleMilliseconds);
}

} // namespace VelProtocol
