/*
 * Sends a blob header with its data by feature report, after checking that the two agree on the
 * length, and then checks the reader's response. The other two protocols throw before any check or
 * transfer.
 */
#include "visitors/SetBlobVisitor.h"

#include "commands/ProtocolException.h"
#include "commands/SetBlobWithFeatureReportProtocol.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetBlobVisitor";
} // namespace

SetBlobVisitor::SetBlobVisitor(VelCommon::BlobHeader const& header, std::vector<uint8_t> const& data)
    : header_(header)
    , data_(data)
{
}

SetBlobVisitor::~SetBlobVisitor() = default;

void SetBlobVisitor::ValidateArguments() const
{
    // DataLength counts the bytes before padding. With DataLength 10, 10 bytes pass and go out as
    // 12, while data the caller has already padded to 12 throws; an empty vector passes when
    // DataLength is 0.
    if (data_.size() != header_.DataLength) {
        throw ProtocolException("Blob data length does not match with datalength in header", kFile, 15,
                                "ValidateArguments");
    }
}

void SetBlobVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The command pads the data with zero bytes to whole 4-byte words.
    SetBlobWithFeatureReportProtocol command(header_, data_);
    command.Execute(transport);
    command.ValidateResponse();
}

void SetBlobVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void SetBlobVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
