#pragma once

#include <cstddef>
#include <string>

#include "OrvantaException.h"

namespace VelProtocol {

/// Failure raised by the protocol library: the commands' reply checks, the
/// visitors' argument checks and the protocol facade. Carries the message,
/// source file base name, line and function given by the thrower; its type
/// name is "OrvantaException" like every member of the family.
class ProtocolException : public OrvantaException {
public:
    /// For fixed messages.
    ProtocolException(char const* message, char const* file, int line, char const* function);
    /// For composed messages (text pieces joined with numbers or hex bytes).
    ProtocolException(std::string const& message, char const* file, int line, char const* function);
    ~ProtocolException() override;

    ProtocolException(ProtocolException const&) = default;
    ProtocolException& operator=(ProtocolException const&) = default;
};

/// The message of a decoder that was handed fewer bytes than it reads:
/// "<command>: reply of <n> bytes is too short for <record> (<needed> bytes
/// needed)", or without the command's name when none is given.
std::string ComposeShortReplyMessage(std::string const& commandName, size_t replySize, char const* recordName,
                                     size_t neededSize);

} // namespace VelProtocol
