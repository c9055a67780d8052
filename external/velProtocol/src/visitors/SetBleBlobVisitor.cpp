/*
 * Sends one BLE configuration section through the feature report command and turns the other two
 * protocols away with a ProtocolException. The protocol argument only selects the Visit overload;
 * what goes out is the section type and the bytes stored at construction.
 */
#include "visitors/SetBleBlobVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetBleBlobWithFeatureReportProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetBleBlobVisitor";
// Up to 100 polls spaced 10 ms apart add up to roughly 1 s of waiting, transport time not counted.
constexpr uint32_t kPollDelayMs = 10;
constexpr uint32_t kMaxPollAttempts = 100;
} // namespace

SetBleBlobVisitor::SetBleBlobVisitor(VelCommon::BleDataType dataType, std::vector<uint8_t> const& data)
    : dataType_(dataType)
    , data_(data)
{
}

SetBleBlobVisitor::~SetBleBlobVisitor() = default;

// Calling this alone proves nothing about the data; a wrong size shows up when Visit runs the
// command.
void SetBleBlobVisitor::ValidateArguments() const
{
    // The section size is the command's to check: it knows each section's length.
}

void SetBleBlobVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    SetBleBlobWithFeatureReportProtocol command(dataType_, data_, kPollDelayMs, kMaxPollAttempts, nullptr);
    // The transfer checks every acknowledgement and poll itself as it goes.
    command.Execute(transport);
}

void SetBleBlobVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void SetBleBlobVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
