// The text rule of the result records (at most size - 1 bytes, zero fill)
// and the block-A writer, on arbitrary texts, field sizes and previous
// record contents.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VelResult.h"
#include "reader/VelResultWriting.h"
#include "support/FuzzFile.h"
#include "support/FuzzInput.h"
#include "support/TextFieldCheck.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    VelFuzz::FuzzInput input(data, size);
    // Whatever the record held before must be gone afterwards.
    uint8_t const previous = input.U8();

    // CopyVelResultText on a field of any size, in a buffer with guard bytes
    // that must stay untouched.
    size_t const fieldSize = input.U16() % 600;
    std::string const text = input.Text(255) + input.Text(255) + input.Text(255);
    std::vector<char> buffer(fieldSize + 16, static_cast<char>(previous));
    Vel::CopyVelResultText(buffer.data() + 8, fieldSize, text);
    VelFuzz::CheckTextField(buffer.data() + 8, fieldSize, text);
    for (size_t i = 0; i < 8; ++i) {
        if (buffer[i] != static_cast<char>(previous) || buffer[fieldSize + 8 + i] != static_cast<char>(previous)) {
            VelFuzz::Fault("the text rule wrote outside its field");
        }
    }

    VelResult result;
    std::memset(&result, previous, sizeof(result));
    std::string const message = input.Text(255) + input.Text(255);
    std::string const type = input.Text(255);
    std::string const file = input.Text(255);
    std::string const function = input.Text(255);
    // File and function arrive as C texts: they end at their first zero.
    bool const nullTexts = (input.U8() & 1) != 0;
    int32_t const line = static_cast<int32_t>(input.U32());
    Vel::SetVelResult(&result, (previous & 1) != 0, message, type, nullTexts ? nullptr : file.c_str(),
                      nullTexts ? nullptr : function.c_str(), line);
    VelFuzz::CheckTextField(result.Message, sizeof(result.Message), message);
    VelFuzz::CheckTextField(result.ExceptionType, sizeof(result.ExceptionType), type);
    VelFuzz::CheckTextField(result.File, sizeof(result.File), nullTexts ? std::string() : std::string(file.c_str()));
    VelFuzz::CheckTextField(result.Function, sizeof(result.Function),
                            nullTexts ? std::string() : std::string(function.c_str()));
    return 0;
}
