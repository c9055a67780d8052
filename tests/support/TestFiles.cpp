/*
 * Gives tests scratch directories, access to whole files as bytes, and a way to make writes fail
 * partway. The directory and the size limit are tied to scope: the constructor sets them up and
 * the destructor undoes it. The limit and the signal setting belong to the whole process, so
 * nested limits have to end in reverse order of creation.
 */
#include "TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace VelTestSupport {

TempDirectory::TempDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = buffer.data();
}

TempDirectory::~TempDirectory()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDirectory::File(std::string const& name) const
{
    return (std::filesystem::path(path_) / name).string();
}

std::string ReadFileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(std::string const& path, std::string const& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal's default action ends the process; ignored, it lets the write return an error.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Restored after the limit, so the lowered limit is not in force while the old handler is
    // back.
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace VelTestSupport
