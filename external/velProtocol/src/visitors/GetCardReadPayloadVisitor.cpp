/*
 * Combines a card's bit count and data in a single payload. FeatureReport needs two commands for
 * this, one after the other, whereas serial binary gets both values from one reply. CopyCardData
 * limits what enters the payload's fixed array on both paths, and KLY36 throws.
 */
#include "visitors/GetCardReadPayloadVisitor.h"

#include <algorithm>
#include <vector>

#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetCardReadPayloadVisitor";

// Copies the first data bytes, at most as many as the payload holds; the
// payload's further bytes keep their value.
void CopyCardData(std::vector<uint8_t> const& data, CardReadPayload& payload)
{
    // The smaller of the two sizes guards the fixed array against overflow: 8 bytes of data copy 8
    // and leave the rest alone, and an empty vector copies nothing.
    size_t const count = std::min(data.size(), sizeof(payload.Data));
    std::copy_n(data.begin(), count, payload.Data);
}
} // namespace

GetCardReadPayloadVisitor::GetCardReadPayloadVisitor(GetCardDataSizeParameters size)
    : size_(size)
{
}

GetCardReadPayloadVisitor::~GetCardReadPayloadVisitor() = default;

void GetCardReadPayloadVisitor::ValidateArguments() const
{
    if (size_ != GetCardDataSizeParameters::EightBytes && size_ != GetCardDataSizeParameters::ThirtyTwoBytes) {
        throw ProtocolException("Size parameter must be between 0x01 and 0x02", kFile, 22, "ValidateArguments");
    }
}

void GetCardReadPayloadVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    {
        // The inner scope destroys the first command before the second one is built and executed.
        GetCardBitCountWithFeatureReportProtocol bitCountCommand;
        bitCountCommand.Execute(transport);
        // Stored at once: a failing data command leaves the new count behind.
        payload_.BitCount = bitCountCommand.GetResult();
    }
    GetCardDataWithFeatureReportProtocol dataCommand(size_);
    dataCommand.Execute(transport);
    // The count and the data come from two separate exchanges with the reader, so they are not one
    // snapshot of the card.
    CopyCardData(dataCommand.GetResult(), payload_);
}

void GetCardReadPayloadVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetCardReadPayloadVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetCardDataWithSerialBinaryProtocol command(size_);
    command.Execute(transport);
    command.ValidateResponse();
    // Both values are taken before payload_ is touched, so a throw here leaves the stored payload
    // whole, unlike on the FeatureReport path.
    uint8_t const bitCount = command.GetBitCount();
    std::vector<uint8_t> const data = command.GetResult();
    payload_.BitCount = bitCount;
    CopyCardData(data, payload_);
}

CardReadPayload GetCardReadPayloadVisitor::GetResult() const
{
    return payload_;
}

} // namespace VelProtocol
