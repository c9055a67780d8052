/*
 * Reads and replaces whole files through POSIX calls and reports file errors as values. A read
 * checks the opened descriptor, then enforces the size limit again on the bytes received. A
 * replacement is written to a temporary file in the target's directory, synced, closed and renamed
 * over the target, in that order, and a failure names its step. The only shared state is a counter
 * that keeps temporary names apart between threads.
 */
#include "common/TextFile.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fmt/format.h>

namespace VelCommon {

namespace {

std::atomic<unsigned> temporaryCounter{0};

int CloseDescriptor(int fd)
{
    // A close interrupted by a signal has still released the descriptor on
    // the platforms we build for; retrying could close someone else's.
    return ::close(fd);
}

// write may accept fewer bytes than asked, so the loop carries on with the remainder. The error
// argument is set only when the result is false.
bool WriteAll(int fd, std::string_view content, int& error)
{
    char const* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t const written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        // No progress and no errno: reported as EIO, since retrying could loop forever.
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// rename would replace a link itself rather than the file behind it, so the link is resolved
// beforehand.
std::string ResolveTarget(std::string const& path)
{
    struct stat linkInfo {};
    if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        std::error_code ec;
        std::filesystem::path const resolved = std::filesystem::canonical(path, ec);
        if (!ec) {
            return resolved.string();
        }
        // A dangling link: the link itself is replaced.
    }
    return path;
}

// Staying in the target's directory keeps both names on one file system as a rule, which rename
// needs. For "/data/card.ini" the result looks like "/data/.card.ini.4711.0.tmp".
std::string TemporaryPathBeside(std::string const& target)
{
    std::filesystem::path const targetPath(target);
    std::string name = targetPath.filename().string();
    // Leaves room for the process id, counter and suffix within the usual 255-byte limit on file
    // names.
    if (name.size() > 100) {
        name.resize(100);
    }
    // Relaxed order is enough, as only distinct values matter; the process id separates processes.
    unsigned const n = temporaryCounter.fetch_add(1, std::memory_order_relaxed);
    std::string const temporaryName = fmt::format(".{}.{}.{}.tmp", name, static_cast<long>(::getpid()), n);
    return (targetPath.parent_path() / temporaryName).string();
}

} // namespace

TextFile::Status TextFile::Inspect(std::string const& path, uint64_t maxSize)
{
    struct stat info {};
    // Any stat failure passes as Ok, not just a missing file; the later open has to report it.
    if (::stat(path.c_str(), &info) != 0) {
        return Status::Ok;
    }
    if (!S_ISREG(info.st_mode)) {
        return Status::NotRegular;
    }
    if (static_cast<uint64_t>(info.st_size) > maxSize) {
        return Status::TooLarge;
    }
    return Status::Ok;
}

TextFile::ReadResult TextFile::Read(std::string const& path, uint64_t maxSize)
{
    ReadResult result;
    // Non-blocking, so a FIFO put in place after Inspect cannot hang the open.
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.status = Status::OpenFailed;
        result.error = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = Status::ReadFailed;
        result.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = Status::NotRegular;
    } else if (static_cast<uint64_t>(info.st_size) > maxSize) {
        result.status = Status::TooLarge;
    } else {
        // Just a size hint, already known to be within maxSize; the loop reads until end of file
        // regardless.
        result.content.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t const got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result.status = Status::ReadFailed;
                result.error = errno;
                break;
            }
            if (got == 0) {
                break;
            }
            // The file may have grown since fstat; the limit holds for what is read.
            if (result.content.size() + static_cast<size_t>(got) > maxSize) {
                result.status = Status::TooLarge;
                break;
            }
            result.content.append(buffer, static_cast<size_t>(got));
        }
    }
    // The result can be ignored, as nothing was written and any read error is already stored.
    CloseDescriptor(fd);
    // Partial text is dropped, so content is filled only together with Ok.
    if (result.status != Status::Ok) {
        result.content.clear();
        result.content.shrink_to_fit();
    }
    return result;
}

std::optional<TextFile::WriteFailure> TextFile::Replace(std::string const& path, std::string_view content,
                                                        Access access)
{
    std::string const target = ResolveTarget(path);

    struct stat targetInfo {};
    bool const targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    // Refused up front; otherwise the rename would fail only after the whole content had been
    // written.
    if (targetExists && S_ISDIR(targetInfo.st_mode)) {
        return WriteFailure{WriteStep::Open, EISDIR};
    }

    // Key material is created owner-only from the start; an existing target
    // passes its permissions on; a new one gets the usual ones (umask applies).
    mode_t createMode = 0666;
    bool keepTargetMode = false;
    if (access == Access::OwnerOnly) {
        createMode = 0600;
    } else if (targetExists && S_ISREG(targetInfo.st_mode)) {
        // The umask could strip bits from a mode given to open, so the file starts narrow and
        // fchmod sets the target's exact bits before any content is written.
        createMode = 0600;
        keepTargetMode = true;
    }

    std::string temporary;
    int fd = -1;
    // O_EXCL fails with EEXIST if the name is taken, for instance by a leftover of an earlier
    // process with the same id. Each retry draws a new counter value; errors other than EEXIST and
    // EINTR end the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryPathBeside(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    // errno still belongs to the last open, so no other call may come between.
    if (fd < 0) {
        return WriteFailure{WriteStep::Open, errno};
    }

    // Takes the error as an argument because unlink may overwrite errno. The descriptor must
    // already be closed by the caller.
    auto discard = [&temporary](WriteStep step, int error) {
        ::unlink(temporary.c_str());
        return WriteFailure{step, error};
    };

    if (keepTargetMode) {
        // Should this fail, the new file stays owner-only: stricter, never looser.
        (void)::fchmod(fd, targetInfo.st_mode & 07777);
    }

    int error = 0;
    if (!WriteAll(fd, content, error)) {
        CloseDescriptor(fd);
        return discard(WriteStep::Write, error);
    }
    // The data has to reach storage before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd) != 0) {
        // Saved before the close, which may set errno itself.
        error = errno;
        CloseDescriptor(fd);
        return discard(WriteStep::Sync, error);
    }
    // Some file systems report a failed write only at close, so the result matters here, unlike in
    // Read.
    if (CloseDescriptor(fd) != 0) {
        return discard(WriteStep::Close, errno);
    }
    // The rename is atomic: another process opening the target gets either the old file or the
    // complete new one.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return discard(WriteStep::Rename, errno);
    }
    return std::nullopt;
}

std::string TextFile::Describe(WriteFailure const& failure)
{
    char const* step = "write";
    switch (failure.step) {
    case WriteStep::Open:
        step = "open";
        break;
    case WriteStep::Write:
        step = "write";
        break;
    case WriteStep::Sync:
        step = "sync";
        break;
    case WriteStep::Close:
        step = "close";
        break;
    case WriteStep::Rename:
        step = "rename";
        break;
    }
    return fmt::format("{} failed: {}", step, std::generic_category().message(failure.error));
}

std::string TextFile::ReplaceControlCharacters(std::string_view text)
{
    std::string cleaned(text);
    for (char& c : cleaned) {
        // A plain char may be signed; bytes from 0x80 up, as in UTF-8 text, would then be negative
        // and wrongly count as below 0x20.
        auto const byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return cleaned;
}

// The line is a view into the reader's text and is left untouched when the result is false.
// "a\n\nb" gives "a", an empty line and "b"; after "a\n" the position equals the size, so no empty
// line follows.
bool TextFile::LineReader::Next(std::string_view& line)
{
    if (position_ >= text_.size()) {
        return false;
    }
    size_t const end = text_.find('\n', position_);
    if (end == std::string_view::npos) {
        line = text_.substr(position_);
        position_ = text_.size();
    } else {
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
    }
    return true;
}

} // namespace VelCommon
