/*
 * Logs and range-checks configuration block 4, then sends it with the command class that matches
 * the protocol. Upper limits differ from property to property, from 1 up to 127, so each check
 * carries its own. KLY36 is refused at once; of the two working paths, serial binary alone checks
 * the response after the transfer.
 */
#include "visitors/SetConfigurationBlock4Visitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetConfigurationBlock4WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
    auto& logger = GetLogManager(false, true);
}

SetConfigurationBlock4Visitor::SetConfigurationBlock4Visitor(ReaderConfigurationBlock4 const& block)
    : block_(block)
{
}

SetConfigurationBlock4Visitor::~SetConfigurationBlock4Visitor() = default;

void SetConfigurationBlock4Visitor::ValidateArguments() const
{
    // The whole block goes to the trace log before any check, so a refused
    // block can be seen as it was handed in.
    LogTrace(logger, "PROTOCOL",
        fmt::format("SetConfigurationBlock4Visitor::ValidateArguments() \n {}", block_.ToString(std::string())));
    // This limit is far above the 15 that block 1 allows for StripLeadingParityCount: a count of
    // 40 passes here but would throw there.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::LeadingParityBig", block_.LargeStripLeadingParityCount, 0, 127);
    // The split switch and the two that follow are checked separately, so no combination of them
    // is refused.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::SplitFixedLength", block_.UseIndividualIdAndFacFixedLengths, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::FixedLengthFac", block_.UseFixedLengthFac, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::FixedLengthId", block_.UseFixedLengthId, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock4::_", block_._, 0, 31);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock4::__", block_.__, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::HighPrecisionFac", block_.EnableFacExtendedPrecision, 0, 1);
    // 63 is the limit here and in the last check; the two switches between them stop at 1.
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock4::___", block_.___, 0, 63);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock4::____", block_.____, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock4::AzertyKeyboardShift", block_.AzertyKeyboardShift, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock4::_____", block_._____, 0, 63);
}

void SetConfigurationBlock4Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock4WithFeatureReportProtocol command(block_);
    command.Execute(transport);
}

// Throws before validation, so even a block with bad values gets this message, and neither the
// protocol nor the transport is touched.
void SetConfigurationBlock4Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "SetConfigurationBlock4Visitor", 60, "Visit");
}

void SetConfigurationBlock4Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock4WithSerialBinaryProtocol command(block_);
    command.Execute(transport);
    // Works on the same command object that ran Execute, so the two calls must stay in this order.
    command.ValidateResponse();
}

} // namespace VelProtocol
