#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "OrvantaException.h"
#include "VelResult.h"

/// How the reader layer writes a VelResult. Not exported; every function
/// writes only the record it is given.
namespace Vel {

/// Copies at most size - 1 bytes of the text into the field and zero-fills
/// the rest, so the field always ends with a zero byte and holds nothing of
/// what it held before.
void CopyVelResultText(char* field, std::size_t size, std::string const& text);

template <std::size_t N>
void CopyVelResultText(char (&field)[N], std::string const& text)
{
    CopyVelResultText(field, N, text);
}

/// Writes block A, field by field; block B is not touched. Null file or
/// function pointers count as empty texts.
void SetVelResult(VelResult* result, bool hasException, std::string const& message, std::string const& exceptionType,
                  char const* file, char const* function, int32_t line);

/// Writes block A from an exception of the library's own family; block B is
/// not touched.
void PopulateVelResultFromException(VelResult* result, OrvantaException const& exception);

} // namespace Vel
