#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelCommon {

/// File access shared by the configuration file readers and writers.
///
/// Reading is bounded: only regular files are read, never more than the given
/// limit, and nothing blocks on a FIFO or a device. Writing never leaves a
/// half-written target: the whole text goes to a new file beside the target,
/// which replaces the target only once every write, the sync and the close
/// have succeeded. The functions keep no state; concurrent calls on different
/// paths are safe.
class TextFile {
public:
    /// Largest file the readers accept (10 MiB).
    static constexpr uint64_t MaxReadSize = 10ULL * 1024 * 1024;

    enum class Status {
        Ok,
        NotRegular, // the path names a directory, FIFO, device or socket
        TooLarge,   // the file holds more than the limit
        OpenFailed,
        ReadFailed,
    };

    struct ReadResult {
        Status status = Status::Ok;
        int error = 0; // errno of a failed open or read
        std::string content;
    };

    /// Checks an existing path before it is opened: Ok when the path does not
    /// exist (the open then reports it) or names a regular file within the
    /// limit.
    static Status Inspect(std::string const& path, uint64_t maxSize = MaxReadSize);

    /// Reads the whole file, checking again on the opened file what Inspect
    /// checked on the path, so a file swapped or grown in between is caught.
    static ReadResult Read(std::string const& path, uint64_t maxSize = MaxReadSize);

    enum class Access {
        Default,   // a new file gets the usual permissions, an existing one keeps its own
        OwnerOnly, // readable and writable by the owner only (key material)
    };

    enum class WriteStep { Open, Write, Sync, Close, Rename };

    struct WriteFailure {
        WriteStep step;
        int error; // errno of the failed step
    };

    /// Replaces the file at path with content. A symbolic link is followed,
    /// so the file it points at is replaced. On failure the old file is left
    /// as it was and no temporary file remains.
    static std::optional<WriteFailure> Replace(std::string const& path, std::string_view content, Access access);

    /// A short text for a failure, e.g. "write failed: No space left on device".
    static std::string Describe(WriteFailure const& failure);

    /// The text with every control character (below 0x20, and 0x7F) replaced
    /// by a blank, so a text from outside cannot break a file's lines.
    static std::string ReplaceControlCharacters(std::string_view text);

    /// Reads a text line by line, splitting at line feeds only; a carriage
    /// return stays part of its line. A final line without a line feed is a
    /// line; a line feed at the very end starts no further line.
    class LineReader {
    public:
        explicit LineReader(std::string_view text) : text_(text) {}
        /// The next line, or false at the end of the text.
        bool Next(std::string_view& line);
        void Rewind() { position_ = 0; }

    private:
        std::string_view text_;
        size_t position_ = 0;
    };
};

} // namespace VelCommon
