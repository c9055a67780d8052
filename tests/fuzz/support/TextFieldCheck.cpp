#include "support/TextFieldCheck.h"

#include <algorithm>
#include <cstring>

#include "support/FuzzFile.h"

namespace VelFuzz {

void CheckTerminatedField(char const* field, size_t size)
{
    char const* const end = field + size;
    char const* const zero = std::find(field, end, '\0');
    if (zero == end) {
        Fault("a text field has no terminating zero");
    }
    if (std::any_of(zero, end, [](char c) { return c != '\0'; })) {
        Fault("a text field holds bytes after its end");
    }
}

void CheckTextField(char const* field, size_t size, std::string const& text)
{
    if (size == 0) {
        return;
    }
    CheckTerminatedField(field, size);
    size_t const kept = std::min(text.size(), size - 1);
    if (std::memcmp(field, text.data(), kept) != 0) {
        Fault("a text field does not hold the start of its text");
    }
}

} // namespace VelFuzz
