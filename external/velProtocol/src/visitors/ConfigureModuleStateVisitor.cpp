/*
 * Runs the module state command, which of the three protocols only FeatureReport offers. The
 * FeatureReport visit checks the stored arguments, sends the command, checks the reply and then
 * keeps the reported state, which the caller fetches afterwards.
 */
#include "visitors/ConfigureModuleStateVisitor.h"

#include "commands/ConfigureModuleStateWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "ConfigureModuleStateVisitor";
} // namespace

ConfigureModuleStateVisitor::ConfigureModuleStateVisitor(ReaderModuleAction action, ReaderModuleId moduleId, ReaderModuleState state)
    : action_(action)
    , moduleId_(moduleId)
    , state_(state)
{
}

ConfigureModuleStateVisitor::~ConfigureModuleStateVisitor() = default;

void ConfigureModuleStateVisitor::ValidateArguments() const
{
    // The module id is checked before the state, so when both are None the error names the module
    // id.
    if (moduleId_ == ReaderModuleId::None) {
        throw ProtocolException("Invalid ModuleId.", kFile, 17, "ValidateArguments");
    }
    // Checked for every action, reads included.
    if (state_ == ReaderModuleState::None) {
        throw ProtocolException("Invalid ReaderModuleState.", kFile, 22, "ValidateArguments");
    }
}

void ConfigureModuleStateVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    ConfigureModuleStateWithFeatureReportProtocol command(action_, moduleId_, state_);
    command.Execute(transport);
    command.ValidateResponse();
    // Assigned last, so an exception from any earlier step leaves the previous value in place.
    resultState_ = command.GetResult();
}

void ConfigureModuleStateVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    // Thrown without checking the arguments, so even a None module id gets this message.
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void ConfigureModuleStateVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 80, "Visit");
}

ReaderModuleState ConfigureModuleStateVisitor::GetResult() const
{
    // Holds the zero value until a FeatureReport visit has succeeded.
    return resultState_;
}

} // namespace VelProtocol
