/*
 * Puts fuzz bytes on disk for readers that take paths, and ends the process when a check fails.
 */
#include "support/FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "TestFiles.h"

namespace VelFuzz {

namespace {
VelTestSupport::TempDirectory& Directory()
{
    // Fault aborts, which skips this object's destructor, so no cleanup happens then.
    static VelTestSupport::TempDirectory directory;
    return directory;
}
} // namespace

std::string WriteInputFile(std::string const& name, uint8_t const* data, size_t size)
{
    std::string const path = Directory().File(name);
    // A name is reused from input to input, so longer old content must go.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (size > 0) {
        file.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    // Closing flushes, so a late write error shows in the test below.
    file.close();
    if (!file) {
        Fault("cannot write the fuzz input file");
    }
    return path;
}

std::string ScratchPath(std::string const& name)
{
    return Directory().File(name);
}

void Fault(char const* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace VelFuzz
