#pragma once

#include <cstddef>
#include <string>

namespace VelFuzz {

/// Aborts unless the field holds `text` cut to size - 1 bytes followed by
/// zeros only: the rule of every text field of the library's C records (a
/// text may hold zero bytes of its own; they are copied like any other).
void CheckTextField(char const* field, size_t size, std::string const& text);

/// Aborts unless the field ends with a zero byte, so a C reader stops in it.
void CheckTerminatedField(char const* field, size_t size);

} // namespace VelFuzz
