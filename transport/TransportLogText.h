#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VelTransport {

/// Each byte as "0x%02x", joined by the separator.
std::string HexByteList(std::vector<uint8_t> const& bytes, char const* separator);
/// Each printable byte as itself and every other byte as ".".
std::string AsciiText(std::vector<uint8_t> const& bytes);
/// True when the "TRANSPORT" channel writes trace lines, so the byte dumps are
/// only built when someone reads them.
bool IsTransportTraceEnabled();

} // namespace VelTransport
