/*
 * Range-checks configuration block 1 and hands it to the command class for the protocol in use.
 * Each supported Visit starts with ValidateArguments, whose first failing check throws and so
 * stops the transfer. The two supported paths end differently: serial binary checks the response,
 * feature report returns right after the transfer.
 */
#include "visitors/SetConfigurationBlock1Visitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetConfigurationBlock1WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
    // Bound when this file's static objects are initialised, so GetLogManager must not rely on
    // static objects of other source files being ready.
    auto& logger = GetLogManager(false, true);
}

// Works on a copy, so changes the caller makes to its block afterwards are neither checked nor
// sent.
SetConfigurationBlock1Visitor::SetConfigurationBlock1Visitor(ReaderConfigurationBlock1 const& block)
    : block_(block)
{
}

SetConfigurationBlock1Visitor::~SetConfigurationBlock1Visitor() = default;

void SetConfigurationBlock1Visitor::ValidateArguments() const
{
    // The whole block goes to the trace log before any check, so a refused
    // block can be seen as it was handed in.
    LogTrace(logger, "PROTOCOL",
        fmt::format("SetConfigurationBlock1Visitor::ValidateArguments() \n {}", block_.ToString(std::string())));
    // Each property is judged alone and the first failure ends the list, so an exception names one
    // property even when several are wrong. A FacDigitCount of 27 throws here.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::FacDigitCount", block_.FacDigitCount, 0, 26);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock1::IdDigitCount", block_.IdDigitCount, 0, 26);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::StripLeadingParityCount", block_.StripLeadingParityCount, 0, 15);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::StripTrailingParityCount", block_.StripTrailingParityCount, 0, 15);
    // From here to the end the properties are switches with limits 0 and 1, so a 2 throws.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::UseFixedLengthForFacAndId", block_.UseFixedLengthForFacAndId, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::EnforceExpectedBitCount", block_.EnforceExpectedBitCount, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::StripFacFromId", block_.StripFacFromId, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::SendFacAfterStrippingIt", block_.SendFacAfterStrippingIt, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::UseIdAndFacDelimiter", block_.UseIdAndFacDelimiter, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock1::DisableKeystrokeTerminationCharacter",
        block_.DisableKeystrokeTerminationCharacter, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::EnableContinuousRead", block_.EnableContinuousRead, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock1::DisableKeystroking", block_.DisableKeystroking, 0, 1);
}

void SetConfigurationBlock1Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock1WithFeatureReportProtocol command(block_);
    // Returning from here means the transfer raised no exception; it does not say that the reader
    // accepted the block.
    command.Execute(transport);
}

void SetConfigurationBlock1Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "SetConfigurationBlock1Visitor", 60, "Visit");
}

void SetConfigurationBlock1Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock1WithSerialBinaryProtocol command(block_);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
