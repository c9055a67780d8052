#include "ReaderException.h"

#include <cstring>

#include <fmt/format.h>

#include "reader/VelResultWriting.h"

namespace {

// A record's text up to its terminating zero, and never past its field even
// when the record came unterminated from outside.
template <std::size_t N>
std::string RecordText(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

std::string MessageWithProtocolFailure(std::string const& message, ProtocolCommandResult const& protocolResult)
{
    if (!protocolResult.HasException) {
        return message;
    }
    return fmt::format("{} [Protocol Exception: {}]", message, RecordText(protocolResult.Message));
}

} // namespace

namespace Vel {

ReaderException::ReaderException(std::string const& message, ProtocolCommandResult const& protocolResult,
                                 char const* file, int32_t line, char const* function)
    : OrvantaException(MessageWithProtocolFailure(message, protocolResult), file, line, function)
    , hasProtocolException_(protocolResult.HasException)
{
    if (hasProtocolException_) {
        protocolExceptionType_ = RecordText(protocolResult.ExceptionType);
        protocolMessage_ = RecordText(protocolResult.Message);
        protocolFile_ = RecordText(protocolResult.File);
        protocolLine_ = protocolResult.Line;
        protocolFunction_ = RecordText(protocolResult.Function);
    }
}

ReaderException::ReaderException(char const* message, char const* file, int line, char const* function)
    : OrvantaException(message, file, line, function)
{
}

ReaderException::ReaderException(std::string const& message, char const* file, int line, char const* function)
    : OrvantaException(message, file, line, function)
{
}

ReaderException::~ReaderException() = default;

void ReaderException::PopulateVelResult(VelResult& result) const
{
    PopulateVelResultFromException(&result, *this);
    result.HasProtocolException = hasProtocolException_ ? 1 : 0;
    if (hasProtocolException_) {
        CopyVelResultText(result.ProtocolExceptionType, protocolExceptionType_);
        CopyVelResultText(result.ProtocolMessage, protocolMessage_);
        CopyVelResultText(result.ProtocolFile, protocolFile_);
        result.ProtocolLine = protocolLine_;
        CopyVelResultText(result.ProtocolFunction, protocolFunction_);
        return;
    }
    // Only the first byte of each text: a caller reads block B up to its
    // first zero, and the rest may still hold an earlier failure's bytes.
    result.ProtocolLine = 0;
    result.ProtocolExceptionType[0] = '\0';
    result.ProtocolMessage[0] = '\0';
    result.ProtocolFile[0] = '\0';
    result.ProtocolFunction[0] = '\0';
}

} // namespace Vel
