/*
 * Holds a copy of the application's parameters and, on a FeatureReport visit, checks them, sends
 * the create command and validates the reply, in that order. Any of these steps can end the visit
 * with an exception, and there is no result to fetch afterwards. The other two protocols are
 * refused without checking the parameters.
 */
#include "visitors/MifareWriterCreateAidVisitor.h"

#include "commands/MifareWriterCreateAidWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "MifareWriterCreateAidVisitor";
} // namespace

MifareWriterCreateAidVisitor::MifareWriterCreateAidVisitor(MifareWriterAidInformation const& aidInformation)
    : aidInformation_(aidInformation)
{
}

MifareWriterCreateAidVisitor::~MifareWriterCreateAidVisitor() = default;

// The checks run in order and the first failure is the one reported: with a key number of 15 and a
// key type of 5, only the key number is named.
void MifareWriterCreateAidVisitor::ValidateArguments() const
{
    // The AID has to fit in 24 bits: 0x00FFFFFF passes and 0x01000000 throws.
    if (aidInformation_.AID > 0x00FFFFFFu) {
        throw ProtocolException("AID value must be in the range of 0x00000000 to 0x00FFFFFF.", kFile, 15,
                                "ValidateArguments");
    }
    if (aidInformation_.CardKeyNo > 14) {
        throw ProtocolException("CardKeyNo value must be in the range of 0x00 to 0x0E.", kFile, 18,
                                "ValidateArguments");
    }
    if (aidInformation_.OperationType > 2) {
        throw ProtocolException("Invalid operation type was specified.", kFile, 21, "ValidateArguments");
    }
    // Just these two values pass; those between them, such as 8, are rejected.
    if (aidInformation_.KeyType != 4 && aidInformation_.KeyType != 12) {
        throw ProtocolException("Invalid key type was specified.", kFile, 24, "ValidateArguments");
    }
}

void MifareWriterCreateAidVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    ValidateArguments();
    MifareWriterCreateAidWithFeatureReportProtocol command(aidInformation_);
    command.Execute(transport);
    // Without this check, a creation the reader refused would look like success to the caller.
    command.ValidateResponse();
}

void MifareWriterCreateAidVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void MifareWriterCreateAidVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
