/*
 * Passes the thrower's details on to the base exception and composes the text for replies that are
 * too short.
 */
#include "commands/ProtocolException.h"

namespace VelProtocol {

ProtocolException::ProtocolException(char const* message, char const* file, int line, char const* function)
    : OrvantaException(message, file, line, function)
{
}

ProtocolException::ProtocolException(std::string const& message, char const* file, int line, char const* function)
    : OrvantaException(message, file, line, function)
{
}

ProtocolException::~ProtocolException() = default;

std::string ComposeShortReplyMessage(std::string const& commandName, size_t replySize, char const* recordName,
                                     size_t neededSize)
{
    // For name "Get", 3 bytes, record "Status" and 5 needed, the result is "Get: reply of 3 bytes
    // is too short for Status (5 bytes needed)"; an empty name starts it with "Reply of".
    std::string message = commandName.empty() ? std::string("Reply") : commandName + ": reply";
    message += " of " + std::to_string(replySize) + " bytes is too short for " + recordName + " (" +
               std::to_string(neededSize) + " bytes needed)";
    return message;
}

} // namespace VelProtocol
