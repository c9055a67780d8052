/*
 * Puts a reader module into its bootloader, over FeatureReport alone. The visit checks the module
 * number, hands the stored time delay to the command, runs it and keeps the byte parsed from the
 * reply for the caller.
 */
#include "visitors/EnableBootloaderModeVisitor.h"

#include <memory>
#include <utility>

#include "commands/EnableBootloaderModeWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "EnableBootloaderModeVisitor";
} // namespace

// A null delay is stored as it is and reaches the command as null.
EnableBootloaderModeVisitor::EnableBootloaderModeVisitor(BootloaderModule module,
                                                         std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : module_(module)
    , timeDelay_(std::move(timeDelay))
{
}

EnableBootloaderModeVisitor::~EnableBootloaderModeVisitor() = default;

void EnableBootloaderModeVisitor::ValidateArguments() const
{
    // Values 0, 1 and 2 pass and 3 throws. The cast gives an unsigned number, so no lower bound
    // needs testing.
    if (static_cast<uint8_t>(module_) > 2) {
        throw ProtocolException("Invalid bootloader module specified.", kFile, 20, "ValidateArguments");
    }
}

void EnableBootloaderModeVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    // Must come before the command is built: a rejected module then sends nothing and leaves
    // timeDelay_ with the visitor.
    ValidateArguments();
    // The command waits for the bootloader to come up before it reads the reply.
    EnableBootloaderModeWithFeatureReportProtocol command(module_, std::move(timeDelay_));
    command.Execute(transport);
    // Parsed into a local first, so returnByte_ changes only once parsing has succeeded.
    uint8_t const returnByte = command.ParseResult();
    returnByte_ = returnByte;
}

void EnableBootloaderModeVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("EnableBootloaderMode is not supported for the KLY36 protocol.", kFile, 38, "Visit");
}

void EnableBootloaderModeVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("EnableBootloaderMode is not supported for the Serial Binary protocol.", kFile, 43,
                            "Visit");
}

uint8_t EnableBootloaderModeVisitor::GetResult() const
{
    // Stays 0 until a visit succeeds, so 0 alone does not prove that a reply was read.
    return returnByte_;
}

} // namespace VelProtocol
