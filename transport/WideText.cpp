/*
 * Converts text between narrow and wide characters. Two functions follow the current C locale and
 * run the library conversion twice, first to measure and then to fill a buffer of that size. The
 * third encodes UTF-8 by hand and so does not depend on the locale.
 */
#include "transport/WideText.h"

#include <cwchar>
#include <vector>

namespace VelTransport {

std::optional<std::wstring> WideFromNarrow(std::string const& text)
{
    // The restartable forms keep their state in the caller's object, so
    // conversions on several threads do not disturb each other.
    std::mbstate_t state{};
    char const* source = text.c_str();
    // With a null destination the call only counts, leaving out the terminator, and leaves source
    // unchanged.
    size_t const length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    // The extra element holds the terminator, which the second pass writes too.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    // The second pass must start from the initial shift state and the beginning of the text, as
    // the first did.
    state = std::mbstate_t{};
    source = text.c_str();
    if (std::mbsrtowcs(buffer.data(), &source, buffer.size(), &state) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    return std::wstring(buffer.data(), length);
}

std::string NarrowFromWide(wchar_t const* text)
{
    if (text == nullptr) {
        return {};
    }
    std::mbstate_t state{};
    wchar_t const* source = text;
    // Counts bytes, not characters, as one wide character may need several.
    size_t const length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return {};
    }
    std::vector<char> buffer(length + 1, '\0');
    state = std::mbstate_t{};
    source = text;
    if (std::wcsrtombs(buffer.data(), &source, buffer.size(), &state) == static_cast<size_t>(-1)) {
        return {};
    }
    return std::string(buffer.data(), length);
}

std::string Utf8FromWide(wchar_t const* text)
{
    std::string result;
    if (text == nullptr) {
        return result;
    }
    for (; *text != L'\0'; ++text) {
        auto code = static_cast<unsigned long>(*text);
        // Surrogates and values above the Unicode range have no UTF-8 form. A negative wchar_t
        // becomes a huge unsigned value and is caught here too.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            // U+00E9 gives 0xC3 0xA9: the upper bits go in the lead byte, the low six in the next.
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // U+20AC gives 0xE2 0x82 0xAC.
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (code >> 18));
            result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

} // namespace VelTransport
