/*
 * Creating a file takes one FeatureReport exchange: the stored file information is validated,
 * handed to the command, sent, and the reply is checked. Nothing is kept from the reply, so a
 * `Visit` that returns means success and an exception means failure. Kly36 and SerialBinary visits
 * throw before looking at the file information.
 */
#include "visitors/MifareWriterCreateFileVisitor.h"

#include "commands/MifareWriterCreateFileWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/CommandVisitor.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "MifareWriterCreateFileVisitor";
} // namespace

MifareWriterCreateFileVisitor::MifareWriterCreateFileVisitor(MifareWriterFileInformation const& fileInformation)
    : fileInformation_(fileInformation)
{
}

MifareWriterCreateFileVisitor::~MifareWriterCreateFileVisitor() = default;

void MifareWriterCreateFileVisitor::ValidateArguments() const
{
    // Lengths 1 and 128 pass; 0 and 129 throw, so an empty file can't be requested.
    ThrowProtocolExceptionForPropertyOutOfRange("_fileInfo.FileLength", fileInformation_.FileLength, 1, 128);
    ThrowProtocolExceptionForPropertyOutOfRange("_fileInfo.WriteKey", fileInformation_.WriteKey, 0, 14);
    uint8_t const mode = fileInformation_.EncryptionMode;
    // Mode 2 lies inside the span of accepted values but is not one of them, so a plain upper
    // bound of 3 would let it through.
    if (mode != 0 && mode != 1 && mode != 3) {
        throw ProtocolException("Invalid EncryptionMode value was specified", kFile, 22, "ValidateArguments");
    }
    // The flag values differ from those of `MifareWriterChangeKeyVisitor`: here 3 is accepted and
    // 2 is rejected.
    if (fileInformation_.FeatureFlag != 0 && fileInformation_.FeatureFlag != 3) {
        throw ProtocolException("Invalid FeatureFlag value was specified", kFile, 27, "ValidateArguments");
    }
}

void MifareWriterCreateFileVisitor::Visit(FeatureReportProtocol&, VelTransport::Transport& transport)
{
    // Has to come first, so that nothing is sent for a file description that breaks these limits.
    ValidateArguments();
    MifareWriterCreateFileWithFeatureReportProtocol command(fileInformation_);
    command.Execute(transport);
    command.ValidateResponse();
}

void MifareWriterCreateFileVisitor::Visit(Kly36Protocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 60, "Visit");
}

void MifareWriterCreateFileVisitor::Visit(SerialBinaryProtocol&, VelTransport::Transport&)
{
    throw ProtocolException("This command is not yet supported with the Serial Binary Protocol", kFile, 65, "Visit");
}

} // namespace VelProtocol
