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

} // namespace VelProtocol
