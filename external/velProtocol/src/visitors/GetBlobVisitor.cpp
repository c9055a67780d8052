/*
 * Fetches a blob over the FeatureReport protocol and keeps its bytes for a later GetResult call.
 * The header given at construction decides what is read, and the two other protocols throw before
 * touching the transport.
 */
#include "visitors/GetBlobVisitor.h"

#include <utility>

#include "commands/GetBlobWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetBlobVisitor";
} // namespace

GetBlobVisitor::GetBlobVisitor(VelCommon::BlobHeader const& header)
    : header_(header)
{
}

GetBlobVisitor::~GetBlobVisitor() = default;

void GetBlobVisitor::ValidateArguments() const
{
    // Every value of the arguments is one the reader accepts.
}

void GetBlobVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The command reads (DataLength + 3) / 4 words for the header.
    GetBlobWithFeatureReportProtocol command(header_);
    // With a DataLength of 5 the count is (5 + 3) / 4 = 2 words, so a partly filled last word is
    // still read.
    command.Execute(transport);
    command.ValidateResponse();
    std::vector<uint8_t> data = command.GetResult();
    // Stored last, so a throw from an earlier step leaves the previous bytes in place.
    data_ = std::move(data);
}

void GetBlobVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void GetBlobVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

std::vector<uint8_t> GetBlobVisitor::GetResult() const
{
    return data_;
}

} // namespace VelProtocol
