/*
 * Reads the bytes of a card in one of two sizes and caches them for GetResult. FeatureReport and
 * serial binary each run a card data command built from the validated size, and KLY36 throws. A
 * caller that also needs the bit count is pointed elsewhere by the logged warning.
 */
#include "visitors/GetCardDataVisitor.h"

#include "commands/GetCardDataWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "common/LogManager.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);
char const* const kFile = "GetCardDataVisitor";
} // namespace

GetCardDataVisitor::GetCardDataVisitor(GetCardDataSizeParameters size)
    : size_(size)
{
}

GetCardDataVisitor::~GetCardDataVisitor() = default;

void GetCardDataVisitor::ValidateArguments() const
{
    // Stops a size other than the two named ones before a command is built with it.
    if (size_ != GetCardDataSizeParameters::EightBytes && size_ != GetCardDataSizeParameters::ThirtyTwoBytes) {
        throw ProtocolException("Size parameter must be between 0x01 and 0x02", kFile, 20, "ValidateArguments");
    }
}

void GetCardDataVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetCardDataWithFeatureReportProtocol command(size_);
    command.Execute(transport);
    // Replaces the bytes of an earlier read as a whole, and not if Execute or GetResult throws.
    cardData_ = command.GetResult();
}

void GetCardDataVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetCardDataVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    LogWarn(logger, "PROTOCOL",
            "GetCardData with SerialBinaryProtocol discards bit count. Use GetCardReadPayload for efficiency.");
    ValidateArguments();
    GetCardDataWithSerialBinaryProtocol command(size_);
    command.Execute(transport);
    command.ValidateResponse();
    // The reply's bit count is not fetched here, which is the loss the warning above announces.
    cardData_ = command.GetResult();
}

std::vector<uint8_t> GetCardDataVisitor::GetResult() const
{
    return cardData_;
}

} // namespace VelProtocol
