#pragma once

#include <cstdint>
#include <string>

/// A USB bus path is the text form of a device's 32-bit USB location
/// identifier: the bus number in bits 31..24, then one 4-bit port number per
/// hub tier from the root, unused tiers 0. 0 stands for "no location".
namespace VelTransport {

/// The location identifier of a bus path: "0x" or "0X" and hexadecimal digits,
/// or decimal digits. Throws std::runtime_error for a null, empty or malformed
/// text, a text with '-', and a value of 0 or above 0xFFFFFFFF.
uint32_t ParseUsbBusPath(char const* busPath);
/// The bus path text of a location identifier: "0x%08x".
std::string FormatLocationId(uint32_t locationId);
/// True when the found identifier is the requested one. A requested
/// identifier whose low byte is 0 also matches any found identifier that
/// differs only in its low byte.
bool LocationIdMatches(uint32_t requested, uint32_t found);

} // namespace VelTransport
