/*
 * Builds the library's exception with its origin (file, line, function) and provides the range
 * checks that throw it. Both checks accept their bounds and share one throwing helper, so the
 * message reads the same for either width.
 */
#include "OrvantaException.h"

#include <fmt/format.h>

namespace {
constexpr char const* kExceptionTypeName = "OrvantaException";

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string SafeText(char const* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// The message gives the bounds but not the rejected value, for example "IdDigitCount setting must
// be between 0 and 26 inclusive".
[[noreturn]] void ThrowOutOfRange(std::string const& name, uint32_t min, uint32_t max)
{
    throw OrvantaException(fmt::format("{} setting must be between {} and {} inclusive", name, min, max),
                           "OrvantaException", 47, "ThrowExceptionForPropertyOutOfRange");
}
} // namespace

OrvantaException::OrvantaException(std::string const& message, char const* file, int line, char const* function)
    : std::runtime_error(message)
    , message_(message)
    , file_(SafeText(file))
    , line_(line)
    , function_(SafeText(function))
    , exceptionType_(kExceptionTypeName)
{
}

// Delegates to the std::string constructor, so a null message ends up as an empty one.
OrvantaException::OrvantaException(char const* message, char const* file, int line, char const* function)
    : OrvantaException(SafeText(message), file, line, function)
{
}

OrvantaException::~OrvantaException() = default;

void ThrowExceptionForPropertyOutOfRange(std::string const& name, uint32_t value, uint32_t min, uint32_t max)
{
    if (value < min || value > max) {
        ThrowOutOfRange(name, min, max);
    }
}

void ThrowExceptionForPropertyOutOfRange(std::string const& name, uint8_t value, uint8_t min, uint8_t max)
{
    // Widened before formatting so the bounds print as numbers, not characters.
    if (value < min || value > max) {
        ThrowOutOfRange(name, static_cast<uint32_t>(min), static_cast<uint32_t>(max));
    }
}
