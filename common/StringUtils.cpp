/*
 * Small text helpers that give the same result under any host locale: trimming, splitting,
 * joining, strict parsing and hexadecimal output. Text results are owned strings, so they may
 * outlive the views they were made from. ParseInt and ParseBool throw on bad text instead of
 * returning a default.
 */
#include "common/StringUtils.h"

#include <limits>

#include <fmt/format.h>

#include "OrvantaException.h"

namespace StringUtils {

namespace {
// The C locale's space class, fixed: a host's locale must not change what a
// file line is trimmed to.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters of either case run from 10 to 35, so "f" is 15 and "z" is 35. Whether a digit fits the
// base is left to ParseInt; -1 marks a character that is no digit in any base.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return -1;
}

[[noreturn]] void ThrowInvalidInteger(std::string_view text)
{
    throw OrvantaException(fmt::format("Invalid integer string: \"{}\"", text), "StringUtils", 61, "ParseInt");
}
} // namespace

std::string Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        if (!text.empty()) {
            pieces.emplace_back(text);
        }
        return pieces;
    }
    std::string_view rest = text;
    // Each pass cuts off one piece: "a==b" split at "=" gives "a", "" and "b", while "a=" leaves
    // an empty rest and gives only "a".
    while (rest.size() >= delimiter.size()) {
        size_t const found = rest.find(delimiter);
        if (found == std::string_view::npos) {
            break;
        }
        pieces.emplace_back(rest.substr(0, found));
        rest.remove_prefix(found + delimiter.size());
    }
    if (!rest.empty()) {
        pieces.emplace_back(rest);
    }
    return pieces;
}

std::string Join(std::vector<std::string> const& parts, std::string_view separator)
{
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            joined.append(separator);
        }
        joined.append(parts[i]);
    }
    return joined;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

int32_t ParseInt(std::string_view text, int base)
{
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && rest.front() == '-') {
        negative = true;
        rest.remove_prefix(1);
    }
    // Also catches a lone "-", whose rest is empty by now.
    if (rest.empty() || base < 2 || base > 36) {
        ThrowInvalidInteger(text);
    }
    uint64_t magnitude = 0;
    for (char const c : rest) {
        int const digit = DigitValue(c);
        if (digit < 0 || digit >= base) {
            ThrowInvalidInteger(text);
        }
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the value before the next step is below 2^32 and multiplying
        // it by at most 36 cannot overflow 64 bits, however long the text is.
        if (magnitude > std::numeric_limits<uint32_t>::max()) {
            ThrowInvalidInteger(text);
        }
    }
    if (negative) {
        // The negative range reaches one further: in base 16 "-80000000" gives -2147483648, while
        // "80000000" is refused below. The negation runs in 64 bits because 2147483648 does not
        // fit an int32_t.
        if (magnitude > 2147483648ULL) {
            ThrowInvalidInteger(text);
        }
        return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    }
    if (magnitude > 2147483647ULL) {
        ThrowInvalidInteger(text);
    }
    return static_cast<int32_t>(magnitude);
}

bool ParseBool(std::string_view text)
{
    if (text == "1") {
        return true;
    }
    if (text == "0") {
        return false;
    }
    throw OrvantaException(fmt::format("Invalid boolean string: \"{}\"", text), "StringUtils", 70, "ParseBool");
}

std::string ToHexString(uint32_t value, int width)
{
    // The width is a minimum: 31 gives "001F" at width 4 and "1F" at width 1. A negative width is
    // raised to 0, as fmt rejects it.
    return fmt::format("{:0{}X}", value, width < 0 ? 0 : width);
}

} // namespace StringUtils
