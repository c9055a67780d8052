#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Text helpers of the configuration file readers and writers. All are free of
/// shared state and may be called from any thread.
namespace StringUtils {

/// The text without C-locale white space at both ends.
std::string Trim(std::string_view text);
/// The pieces between occurrences of the delimiter; inner and leading empty
/// pieces remain, a trailing empty piece is dropped. An empty delimiter gives
/// the text as one piece (nothing for an empty text).
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
/// The strings with the separator between neighbours.
std::string Join(std::vector<std::string> const& parts, std::string_view separator);
/// True when the text begins with the prefix byte for byte.
bool StartsWith(std::string_view text, std::string_view prefix);
/// A signed 32-bit number in the given base, with an optional leading "-";
/// anything else throws OrvantaException "Invalid integer string: "...".
int32_t ParseInt(std::string_view text, int base);
/// "1" is true and "0" false; anything else throws OrvantaException.
bool ParseBool(std::string_view text);
/// Upper-case hexadecimal, left-padded with "0" to at least width characters.
std::string ToHexString(uint32_t value, int width);

} // namespace StringUtils
