#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "VelmoraExport.h"

/// Root of the library's own exception family.
///
/// Besides its message it carries where it was thrown: the base name of the
/// source file, the line and the bare function name, as given by the thrower.
/// The type name is "OrvantaException" for this class and every class derived
/// from it. Instances are plain values; copying and throwing them from any
/// thread is safe.
class VEL_API OrvantaException : public std::runtime_error {
public:
    OrvantaException(std::string const& message, char const* file, int line, char const* function);
    OrvantaException(char const* message, char const* file, int line, char const* function);
    ~OrvantaException() override;

    OrvantaException(OrvantaException const&) = default;
    OrvantaException& operator=(OrvantaException const&) = default;

    /// The text; the same text that what() returns.
    std::string const& GetMessage() const noexcept { return message_; }
    /// Base name of the throwing source file, without directory or extension.
    std::string const& GetFile() const noexcept { return file_; }
    /// Source line of the throw.
    int32_t GetLine() const noexcept { return line_; }
    /// Bare name of the throwing function.
    std::string const& GetFunction() const noexcept { return function_; }
    /// Always "OrvantaException".
    std::string const& GetExceptionType() const noexcept { return exceptionType_; }

private:
    std::string message_;
    std::string file_;
    int32_t line_;
    std::string function_;
    std::string exceptionType_;
};

/// Throws an OrvantaException "<name> setting must be between <min> and <max> inclusive"
/// unless min <= value <= max. Not exported.
void ThrowExceptionForPropertyOutOfRange(std::string const& name, uint32_t value, uint32_t min, uint32_t max);
/// The same check for 8-bit values; the bounds are printed as numbers.
void ThrowExceptionForPropertyOutOfRange(std::string const& name, uint8_t value, uint8_t min, uint8_t max);
