#pragma once

#include <string>

#include <sys/resource.h>

namespace VelTestSupport {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes away. For tests that write files.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(TempDirectory const&) = delete;
    TempDirectory& operator=(TempDirectory const&) = delete;

    std::string const& Path() const { return path_; }
    /// Path() joined with a file name.
    std::string File(std::string const& name) const;

private:
    std::string path_;
};

/// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(std::string const& path);
/// Writes content to path, replacing the file; throws std::runtime_error on failure.
void WriteFileBytes(std::string const& path, std::string const& content);

/// Caps the size of the files this process may write (RLIMIT_FSIZE, with
/// SIGXFSZ ignored) while the object lives, so a write fails midway with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace VelTestSupport
