#include "visitors/GetBleBlobVisitor.h"

#include <memory>
#include <utility>

#include "commands/GetBleBlobWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetBleBlobVisitor";
// The module answers a poll within a few milliseconds once it is ready;
// 100 polls 10 ms apart give it a second per block.
constexpr uint32_t kPollDelayMs = 10;
constexpr uint32_t kMaxPollAttempts = 100;
} // namespace

GetBleBlobVisitor::GetBleBlobVisitor(VelCommon::BleDataType dataType)
    : dataType_(dataType)
{
}

GetBleBlobVisitor::~GetBleBlobVisitor() = default;

void GetBleBlobVisitor::ValidateArguments() const
{
    // Every value of the arguments is one the reader accepts.
}

void GetBleBlobVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetBleBlobWithFeatureReportProtocol command(dataType_, kPollDelayMs, kMaxPollAttempts, nullptr);
    command.Execute(transport);
    command.ValidateResponse();
    std::vector<uint8_t> data = command.GetResult();
    data_ = std::move(data);
}

void GetBleBlobVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("GetBleBlob command is not supported with the KLY36 Protocol", kFile, 38, "Visit");
}

void GetBleBlobVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("GetBleBlob command is not supported with the Serial Binary Protocol", kFile, 43, "Visit");
}

std::vector<uint8_t> GetBleBlobVisitor::GetResult() const
{
    return data_;
}

} // namespace VelProtocol
