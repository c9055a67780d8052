/*
 * Carries configuration block 3 from the caller to the reader: the constructor copies it,
 * ValidateArguments logs and range-checks it, and the Visit overload for the protocol wraps it in
 * a command and runs it. A property out of range throws before the command object exists, so
 * nothing is sent. Only the serial binary path goes on to check the response.
 */
#include "visitors/SetConfigurationBlock3Visitor.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/SetConfigurationBlock3WithFeatureReportProtocol.h"
#include "commands/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "common/LogManager.h"

namespace VelProtocol {

namespace {
    auto& logger = GetLogManager(false, true);
}

SetConfigurationBlock3Visitor::SetConfigurationBlock3Visitor(ReaderConfigurationBlock3 const& block)
    : block_(block)
{
}

SetConfigurationBlock3Visitor::~SetConfigurationBlock3Visitor() = default;

void SetConfigurationBlock3Visitor::ValidateArguments() const
{
    // The whole block goes to the trace log before any check, so a refused
    // block can be seen as it was handed in.
    LogTrace(logger, "PROTOCOL",
        fmt::format("SetConfigurationBlock3Visitor::ValidateArguments() \n {}", block_.ToString(std::string())));
    // Exception labels and member names differ in places: a bad EnableRedLed is reported as
    // LedRed.
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::LedRed", block_.EnableRedLed, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::LedGreen", block_.EnableGreenLed, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::OemRelay", block_.EnableOemRelay, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::OemBeeper", block_.EnableOemBeeper, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::UxLed", block_.UxLed, 0, 1);
    // Wider than the switches around it: 7 is the upper limit, so 8 throws.
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::_", block_._, 0, 7);
    // This switch and LeadingCharacterCount further down are not compared with each other, so a
    // count of 5 passes even with the switch at 0.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::UseLeadChars", block_.UseLeadingCharacters, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::LedControlFlag", block_.EnabledSoftwareControlledLed, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::DisplayFormatHex", block_.UseHexadecimalForBothFacAndId, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::WiegandDataInvert", block_.InvertWiegandBits, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::BeepIdValid", block_.EnableBeepOnCardRead, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::WiegandBitReverse", block_.ReverseWiegandBits, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::WiegandByteReverse", block_.ReverseWiegandBytes, 0, 1);
    ThrowProtocolExceptionForPropertyOutOfRange("ReaderConfigurationBlock3::UseDataInvert", block_.UseDataInvert, 0, 1);
    // The two counts are limited one by one and not as a sum: 10 leading and 10 trailing
    // characters pass, 16 of either throws.
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::LeadingCharCount", block_.LeadingCharacterCount, 0, 15);
    ThrowProtocolExceptionForPropertyOutOfRange(
        "ReaderConfigurationBlock3::TrailingCharCount", block_.TrailingCharacterCount, 0, 15);
}

void SetConfigurationBlock3Visitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetConfigurationBlock3WithFeatureReportProtocol command(block_);
    // No ValidateResponse follows, so a caller that needs to know whether the reader took the
    // block must find out by other means.
    command.Execute(transport);
}

void SetConfigurationBlock3Visitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException(
        "This command is not yet supported with the KLY36 Protocol", "SetConfigurationBlock3Visitor", 60, "Visit");
}

void SetConfigurationBlock3Visitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Runs on each call, so a visitor that is used again logs and checks its block afresh before
    // each transfer.
    ValidateArguments();
    SetConfigurationBlock3WithSerialBinaryProtocol command(block_);
    command.Execute(transport);
    command.ValidateResponse();
}

} // namespace VelProtocol
