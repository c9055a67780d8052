/*
 * Holds the byte-level checks for fixed-size text fields and reports a broken rule through Fault.
 */
#include "support/TextFieldCheck.h"

#include <algorithm>
#include <cstring>

#include "support/FuzzFile.h"

namespace VelFuzz {

void CheckTerminatedField(char const* field, size_t size)
{
    if (size == 0 || field[size - 1] != '\0') {
        Fault("a text field has no terminating zero");
    }
}

void CheckTextField(char const* field, size_t size, std::string const& text)
{
    if (size == 0) {
        return;
    }
    // The last byte is reserved for the zero: with size 8 and a 10-byte text, 7 bytes are compared
    // and the eighth must be zero.
    size_t const kept = std::min(text.size(), size - 1);
    if (std::memcmp(field, text.data(), kept) != 0) {
        Fault("a text field does not hold the start of its text");
    }
    if (std::any_of(field + kept, field + size, [](char c) { return c != '\0'; })) {
        Fault("a text field keeps bytes past its text");
    }
}

} // namespace VelFuzz
