/*
 * Obtains the bit count of a card, by a dedicated command over FeatureReport and as a by-product
 * of a full card data read over serial binary. Both paths check the size first and store the count
 * for GetResult; KLY36 throws.
 */
#include "visitors/GetCardBitCountVisitor.h"

#include "commands/GetCardBitCountWithFeatureReportProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "common/LogManager.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);
char const* const kFile = "GetCardBitCountVisitor";
} // namespace

GetCardBitCountVisitor::GetCardBitCountVisitor(GetCardDataSizeParameters size)
    : size_(size)
{
}

GetCardBitCountVisitor::~GetCardBitCountVisitor() = default;

void GetCardBitCountVisitor::ValidateArguments() const
{
    // An enum can hold a value outside its named constants through a cast, so the two accepted
    // sizes are compared by name.
    if (size_ != GetCardDataSizeParameters::EightBytes && size_ != GetCardDataSizeParameters::ThirtyTwoBytes) {
        throw ProtocolException("Size parameter must be between 0x01 and 0x02", kFile, 19, "ValidateArguments");
    }
}

void GetCardBitCountVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    // The bit count command carries no size; the size is still checked.
    GetCardBitCountWithFeatureReportProtocol command;
    command.Execute(transport);
    bitCount_ = command.GetResult();
}

void GetCardBitCountVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetCardBitCountVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // Logged ahead of the size check, so the warning appears even when the size is then refused.
    LogWarn(logger, "PROTOCOL",
            "GetCardBitCount with SerialBinaryProtocol discards card data. Use GetCardReadPayload for efficiency.");
    ValidateArguments();
    GetCardDataWithSerialBinaryProtocol command(size_);
    command.Execute(transport);
    command.ValidateResponse();
    // The card bytes in the same reply are dropped with the command object at the end of this
    // scope; reading them later takes another command.
    bitCount_ = command.GetBitCount();
}

uint8_t GetCardBitCountVisitor::GetResult() const
{
    return bitCount_;
}

} // namespace VelProtocol
