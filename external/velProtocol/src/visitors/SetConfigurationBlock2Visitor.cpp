/*
 * Checks the switches and the one wider value of configuration block 2, then sends the block
 * through a command built for the protocol in use. The visitor itself only logs, checks and passes
 * the block on; the transfer is the command's work. Serial binary follows it with a response
 * check, feature report does not, and KLY36 throws without logging or checking anything.
 */
#include "visitors/SetConfigurationBlock2Visitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetConfigurationBlock2WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
    // One reference shared by all instances of the visitor, obtained during static initialisation
    // rather than at the first trace line.
    auto& logger = GetLogManager(false, true);
}

SetConfigurationBlock2Visitor::SetConfigurationBlock2Visitor(ReaderConfigurationBlock2 const& block)
    : block_(block)
{
}

SetConfigurationBlock2Visitor::~SetConfigurationBlock2Visitor() = default;

// Visit calls this itself, so a caller that also calls it beforehand gets the trace line twice.
void SetConfigurationBlock2Visitor::ValidateArguments() const
{
    // The whole block goes to the trace log before any check, so a refused
    // block can be seen as it was handed in.
    LogTrace(logger, "PROTOCOL",
        fmt::format("SetConfigurationBlock2Visitor::ValidateArguments() \n {}", block_.ToString(std::string())));
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock2::___", block_.___, 0, 1);
    // The exceptions use labels that often differ from the member names: a bad
    // EnableIdExtendedPrecision is reported as ExtendedPrecisionMath. Search for the label, not
    // the member, when tracing an error back to this list.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::ExtendedPrecisionMath", block_.EnableIdExtendedPrecision, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::LowercaseHex", block_.UseLowercaseHex, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::EmulateProxPro", block_.EnableProxProEmulation, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::SendIdAsHex", block_.EnableHexadecimalId, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::SendFacAsHex", block_.EnableHexadecimalFac, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::ExtendFacIdHexCapable", block_.UseIndividualIdAndFacNumberFormats, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::UseNumericKeypad", block_.UseNumericKeypad, 0, 1);
    // The only property in this list with a limit above 1: 16 throws here, while the others
    // already throw at 2.
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock2::____", block_.____, 0, 15);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::ReaderSupportsReverseAllBytes", block_.ReaderSupportsReverseAllBytes, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::ExtendedAscii", block_.ReaderSupportsAsciiExtended, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock2::ExtendedOutputCapable", block_.ReaderSupportsExtendedMode, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock2::Talvern", block_.EnableTalvernMode, 0, 1);
}

void SetConfigurationBlock2Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock2WithFeatureReportProtocol command(block_);
    command.Execute(transport);
}

void SetConfigurationBlock2Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "SetConfigurationBlock2Visitor", 60, "Visit");
}

void SetConfigurationBlock2Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock2WithSerialBinaryProtocol command(block_);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
