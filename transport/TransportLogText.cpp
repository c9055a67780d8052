/*
 * Turns byte vectors into hexadecimal or ASCII text for log lines and tells callers whether
 * building such text is worthwhile.
 */
#include "transport/TransportLogText.h"

#include <cctype>

#include <fmt/format.h>

#include "common/LogManager.h"

namespace VelTransport {

namespace {
auto& logger = GetLogManager(false, true);
} // namespace

std::string HexByteList(std::vector<uint8_t> const& bytes, char const* separator)
{
    std::string text;
    // Each byte takes four characters, so six per byte leaves room for a two-character separator
    // such as ", ".
    text.reserve(bytes.size() * 6);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += fmt::format("0x{:02x}", bytes[i]);
    }
    return text;
}

std::string AsciiText(std::vector<uint8_t> const& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (uint8_t const byte : bytes) {
        text += std::isprint(byte) ? static_cast<char>(byte) : '.';
    }
    return text;
}

bool IsTransportTraceEnabled()
{
    return logger && logger->IsLevelEnabled("TRANSPORT", 0);
}

} // namespace VelTransport
