/*
 * Picks the firmware source, a named file or a caller's stream, and runs the upgrade command on
 * it, over FeatureReport only. Validation tests that a source is present and that a named file
 * opens; the source kind is judged later, while the command is being built. The stream is
 * borrowed, so it must stay alive until Visit returns.
 */
#include "visitors/UpgradeFirmwareVisitor.h"

#include <fstream>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "commands/UpgradeFirmwareWithFeatureReportProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "UpgradeFirmwareVisitor";
constexpr int32_t kSourceByteStream = 0;
constexpr int32_t kSourceFileName = 1;
} // namespace

UpgradeFirmwareVisitor::UpgradeFirmwareVisitor(std::istream* byteStream, std::string const& firmwareFileName,
                                               int32_t sourceKind, std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : byteStream_(byteStream)
    , firmwareFileName_(firmwareFileName)
    , sourceKind_(sourceKind)
    , timeDelay_(std::move(timeDelay))
{
}

UpgradeFirmwareVisitor::~UpgradeFirmwareVisitor() = default;

void UpgradeFirmwareVisitor::ValidateArguments() const
{
    // One source is enough, and giving both is accepted; sourceKind_ then decides which one is
    // used.
    if (firmwareFileName_.empty() && byteStream_ == nullptr) {
        throw ProtocolException("UpgradeFirmware: Either a file name or byte stream must be provided.", kFile, 18,
                                "ValidateArguments");
    }
    // A given name is tested even when the source kind selects the stream, so an unreadable file
    // stops that upgrade too.
    if (!firmwareFileName_.empty()) {
        // Only a test: the command opens the file again and reads it whole
        // before it sends a byte.
        std::ifstream file(firmwareFileName_, std::ios::in | std::ios::binary);
        if (!file.is_open()) {
            throw ProtocolException(fmt::format("File {} does not exist or is not accessible.", firmwareFileName_),
                                    kFile, 26, "ValidateArguments");
        }
    }
}

void UpgradeFirmwareVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    std::unique_ptr<UpgradeFirmwareWithFeatureReportProtocol> command;
    switch (sourceKind_) {
    case kSourceByteStream:
        // Moving the delay gives it to the command and leaves timeDelay_ null, so a second Visit
        // on this visitor would pass on no delay.
        command = std::make_unique<UpgradeFirmwareWithFeatureReportProtocol>(byteStream_, std::move(timeDelay_));
        break;
    case kSourceFileName:
        command = std::make_unique<UpgradeFirmwareWithFeatureReportProtocol>(firmwareFileName_, std::move(timeDelay_));
        break;
    // Reached for kinds other than 0 and 1, before a command exists, so nothing has been sent.
    default:
        throw ProtocolException(
            "UpgradeFirmware: Input source is not defined. Was a filename or input stream provided?", kFile, 45,
            "Visit");
    }
    // The command reads and checks the whole image before its first phrase.
    command->Execute(transport);
}

void UpgradeFirmwareVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("UpgradeFirmware is not supported for the KLY36 protocol.", kFile, 55, "Visit");
}

void UpgradeFirmwareVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("UpgradeFirmware is not supported for the Serial Binary protocol.", kFile, 60, "Visit");
}

} // namespace VelProtocol
