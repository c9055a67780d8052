#pragma once

#include <optional>
#include <string>

namespace VelTransport {

/// The narrow text in wide characters, converted in the current locale;
/// nothing when the text is not valid in that locale.
std::optional<std::wstring> WideFromNarrow(std::string const& text);
/// The wide text in the current locale's narrow characters; empty for a null
/// text or one that cannot be converted.
std::string NarrowFromWide(wchar_t const* text);
/// The wide text as UTF-8, whatever the locale; characters that are not
/// Unicode scalar values become U+FFFD. Empty for a null text.
std::string Utf8FromWide(wchar_t const* text);

} // namespace VelTransport
