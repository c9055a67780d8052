#pragma once

#include <cstddef>
#include <string>

namespace VelFuzz {

/// Aborts unless the field is a zero-terminated text followed by zeros only,
/// holding `text` cut to size - 1 bytes: the rule of every text field of the
/// library's C records.
void CheckTextField(char const* field, size_t size, std::string const& text);

/// Aborts unless the field holds a zero byte and zeros after its first one.
void CheckTerminatedField(char const* field, size_t size);

} // namespace VelFuzz
