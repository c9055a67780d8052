#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VelFuzz {

/// Writes one fuzz input to a file of the given name in a temporary
/// directory of this process (made on first use, removed at exit) and
/// returns its path; the readers under test take paths only.
std::string WriteInputFile(std::string const& name, uint8_t const* data, size_t size);
/// A path in the same directory, for what a harness writes back.
std::string ScratchPath(std::string const& name);

/// Aborts with a message: a harness's own check found a fault.
[[noreturn]] void Fault(char const* what);

} // namespace VelFuzz
