/*
 * Fills the exception part of a VelResult, cutting each text to its fixed-size field. The
 * exception overload unpacks the exception into SetVelResult, which passes each text through
 * CopyVelResultText, so truncation and zero-filling happen in one place.
 */
#include "reader/VelResultWriting.h"

#include <algorithm>
#include <cstring>

namespace Vel {

void CopyVelResultText(char* field, std::size_t size, std::string const& text)
{
    if (field == nullptr || size == 0) {
        return;
    }
    // One byte stays free for the terminator: a 10-byte text in an 8-byte field gives a length of
    // 7.
    std::size_t const length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

void SetVelResult(VelResult* result, bool hasException, std::string const& message, std::string const& exceptionType,
                  char const* file, char const* function, int32_t line)
{
    if (result == nullptr) {
        return;
    }
    result->HasException = hasException ? 1 : 0;
    CopyVelResultText(result->Message, message);
    CopyVelResultText(result->ExceptionType, exceptionType);
    // Building a std::string from a null pointer is undefined, so null is replaced by an empty
    // text first.
    CopyVelResultText(result->File, file != nullptr ? std::string(file) : std::string());
    result->Line = line;
    CopyVelResultText(result->Function, function != nullptr ? std::string(function) : std::string());
}

void PopulateVelResultFromException(VelResult* result, OrvantaException const& exception)
{
    SetVelResult(result, true, exception.GetMessage(), exception.GetExceptionType(), exception.GetFile().c_str(),
                 exception.GetFunction().c_str(), exception.GetLine());
}

} // namespace Vel
