/*
 * Converts USB location identifiers between text and number and compares them. Text that cannot be
 * a location ends in one shared exception.
 */
#include "transport/UsbBusPath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace VelTransport {

namespace {
[[noreturn]] void ThrowInvalidBusPath(char const* busPath)
{
    throw std::runtime_error(fmt::format("Invalid macOS USB bus path format: '{}'. Expected hex location ID (e.g. "
                                         "'0x14100000') or decimal (e.g. '336592896')",
                                         busPath != nullptr ? busPath : ""));
}
} // namespace

uint32_t ParseUsbBusPath(char const* busPath)
{
    // strtoul accepts a minus sign and wraps the result, so '-' is refused before parsing.
    if (busPath == nullptr || busPath[0] == '\0' || std::strchr(busPath, '-') != nullptr) {
        ThrowInvalidBusPath(busPath);
    }
    // A leading 0 alone does not select octal: only "0x" means hexadecimal.
    int const base = (busPath[0] == '0' && (busPath[1] == 'x' || busPath[1] == 'X')) ? 16 : 10;
    // strtoul sets errno only on failure, so a stale value would look like an overflow.
    errno = 0;
    char* end = nullptr;
    unsigned long const value = std::strtoul(busPath, &end, base);
    if (errno != 0 || end == busPath || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) {
        ThrowInvalidBusPath(busPath);
    }
    return static_cast<uint32_t>(value);
}

std::string FormatLocationId(uint32_t locationId)
{
    return fmt::format("0x{:08x}", locationId);
}

bool LocationIdMatches(uint32_t requested, uint32_t found)
{
    if (requested == found) {
        return true;
    }
    // A requested 0x14100000 accepts 0x14100005, since masking the low byte gives the same number,
    // but refuses 0x14110000.
    return (requested & 0xFFu) == 0 && requested == (found & ~0xFFu);
}

} // namespace VelTransport
