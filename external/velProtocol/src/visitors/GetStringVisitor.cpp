/*
 * Reads one of the reader's numbered strings, selected at construction. A supported Visit first
 * checks the index, then runs a command for that protocol, checks the reply and saves the text.
 * GetResult returns the saved text, which is empty until a Visit succeeds.
 */
#include "visitors/GetStringVisitor.h"

#include <string>

#include "commands/GetStringWithFeatureReportProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/ProtocolException.h"
#include "visitors/FeatureReportProtocol.h"
#include "visitors/Kly36Protocol.h"
#include "visitors/SerialBinaryProtocol.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetStringVisitor";
} // namespace

GetStringVisitor::GetStringVisitor(GetStringIndex index)
    : index_(index)
{
}

GetStringVisitor::~GetStringVisitor() = default;

void GetStringVisitor::ValidateArguments() const
{
    auto const index = static_cast<uint8_t>(index_);
    // Both ends are included: 1 and 8 pass, while 0 and 9 throw. For 9 the message ends in "value:
    // 9", because std::to_string formats the uint8_t as a number and not as a character.
    if (index < 1 || index > 8) {
        throw ProtocolException("Invalid GetStringIndex value: " + std::to_string(index), kFile, 18,
                                "ValidateArguments");
    }
}

void GetStringVisitor::Visit(FeatureReportProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    ValidateArguments();
    GetStringWithFeatureReportProtocol command(index_);
    command.Execute(transport);
    command.ValidateResponse();
    text_ = command.GetResult();
}

void GetStringVisitor::Visit(Kly36Protocol& /*protocol*/, VelTransport::Transport& /*transport*/)
{
    throw ProtocolException("This command is not yet supported with the KLY36 Protocol", kFile, 70, "Visit");
}

void GetStringVisitor::Visit(SerialBinaryProtocol& /*protocol*/, VelTransport::Transport& transport)
{
    // The constructor does not check the index, so this call stops a bad one before the command is
    // built.
    ValidateArguments();
    GetStringWithSerialBinaryProtocol command(index_);
    command.Execute(transport);
    command.ValidateResponse();
    text_ = command.GetResult();
}

std::string GetStringVisitor::GetResult() const
{
    return text_;
}

} // namespace VelProtocol
