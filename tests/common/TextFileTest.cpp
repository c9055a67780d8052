/*
 * Checks whole-file replacement, bounded reading, line splitting and control-character clean-up on
 * real files in temporary directories. Replace returns no value on success, otherwise the step
 * that failed and its errno value; the old content must survive a failed write and no extra file
 * may remain. Inspect and Read report a status for file type and size, and Read also delivers the
 * content. LineReader then walks over text in memory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "TestFiles.h"
#include "common/TextFile.h"

namespace {

using VelCommon::TextFile;
using VelTestSupport::FileSizeLimit;
using VelTestSupport::ReadFileBytes;
using VelTestSupport::TempDirectory;
using VelTestSupport::WriteFileBytes;

// The iterator leaves out "." and "..", and its order is unspecified. The callers expect a single
// entry, so they need no sorting.
std::vector<std::string> Entries(std::string const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

mode_t ModeOf(std::string const& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Drops the file type bits, leaving the permissions with set-user-ID, set-group-ID and sticky
    // bits.
    return info.st_mode & 07777;
}

TEST(TextFileReplace, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDirectory dir;
    std::string const target = dir.File("target.txt");
    WriteFileBytes(target, "old content\n");

    std::optional<TextFile::WriteFailure> failure;
    {
        // The 4096 bytes exceed the limit of 16, so the write fails with EFBIG after the open has
        // succeeded. The inner block ends the limit's lifetime before the checks begin.
        FileSizeLimit limit(16);
        failure = TextFile::Replace(target, std::string(4096, 'x'), TextFile::Access::Default);
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, TextFile::WriteStep::Write);
    EXPECT_EQ(failure->error, EFBIG);
    EXPECT_EQ(ReadFileBytes(target), "old content\n");
    // A leftover temporary file in the target's directory would appear here as a second entry.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"target.txt"});
    EXPECT_NE(TextFile::Describe(*failure).find("write failed: "), std::string::npos);
}

TEST(TextFileReplace, ReplacesContentAndLeavesOnlyTheTarget)
{
    TempDirectory dir;
    std::string const target = dir.File("target.txt");
    WriteFileBytes(target, "a much longer old content that must not survive\n");
    EXPECT_FALSE(TextFile::Replace(target, "new", TextFile::Access::Default).has_value());
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"target.txt"});
}

TEST(TextFileReplace, MissingDirectoryAndDirectoryTargetFailAtOpen)
{
    TempDirectory dir;
    auto const missing = TextFile::Replace(dir.File("no/such/dir/file"), "x", TextFile::Access::Default);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->step, TextFile::WriteStep::Open);

    std::filesystem::create_directory(dir.File("sub"));
    // An existing directory is refused at the open step, and it must still be a directory
    // afterwards.
    auto const directory = TextFile::Replace(dir.File("sub"), "x", TextFile::Access::Default);
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(directory->step, TextFile::WriteStep::Open);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
}

TEST(TextFileReplace, PermissionsOfNewExistingAndOwnerOnlyFiles)
{
    TempDirectory dir;
    // The mask applies to the whole process, so it is fixed here and put back at the end. With 022
    // a new file gets 0666 less the write bits for group and others, which is 0644. An ASSERT in
    // between could return early and leave the mask changed for later tests.
    mode_t const mask = ::umask(022);
    std::string const fresh = dir.File("fresh");
    EXPECT_FALSE(TextFile::Replace(fresh, "x", TextFile::Access::Default).has_value());
    EXPECT_EQ(ModeOf(fresh), 0644U);

    std::string const existing = dir.File("existing");
    WriteFileBytes(existing, "old");
    ::chmod(existing.c_str(), 0640);
    // With default access an existing file keeps its own mode, here 0640, instead of the 0644 of a
    // new one.
    EXPECT_FALSE(TextFile::Replace(existing, "x", TextFile::Access::Default).has_value());
    EXPECT_EQ(ModeOf(existing), 0640U);

    // Key material never inherits wider permissions from the file it replaces.
    ::chmod(existing.c_str(), 0666);
    EXPECT_FALSE(TextFile::Replace(existing, "secret", TextFile::Access::OwnerOnly).has_value());
    EXPECT_EQ(ModeOf(existing), 0600U);
    std::string const freshKey = dir.File("freshKey");
    EXPECT_FALSE(TextFile::Replace(freshKey, "secret", TextFile::Access::OwnerOnly).has_value());
    EXPECT_EQ(ModeOf(freshKey), 0600U);
    ::umask(mask);
}

TEST(TextFileReplace, FollowsASymbolicLink)
{
    TempDirectory dir;
    std::string const real = dir.File("real.txt");
    std::string const link = dir.File("link.txt");
    WriteFileBytes(real, "old");
    std::filesystem::create_symlink(real, link);
    EXPECT_FALSE(TextFile::Replace(link, "new", TextFile::Access::Default).has_value());
    // Replacing the link itself would leave a regular file here and the old text in real.txt.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST(TextFileRead, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempDirectory dir;
    std::string const fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(TextFile::Inspect(fifo), TextFile::Status::NotRegular);
    EXPECT_EQ(TextFile::Read(fifo).status, TextFile::Status::NotRegular);
    EXPECT_EQ(TextFile::Inspect(dir.Path()), TextFile::Status::NotRegular);
    EXPECT_EQ(TextFile::Read(dir.Path()).status, TextFile::Status::NotRegular);
    // Inspect reports Ok for a missing file, so Ok does not mean that the file exists; the failure
    // appears when Read opens it.
    EXPECT_EQ(TextFile::Inspect(dir.File("missing")), TextFile::Status::Ok);
    EXPECT_EQ(TextFile::Read(dir.File("missing")).status, TextFile::Status::OpenFailed);
}

TEST(TextFileRead, LimitIsInclusive)
{
    TempDirectory dir;
    std::string const path = dir.File("f");
    WriteFileBytes(path, std::string(100, 'a'));
    // A file of 100 bytes passes a limit of 100 and fails one of 99, in Inspect and Read alike.
    EXPECT_EQ(TextFile::Inspect(path, 100), TextFile::Status::Ok);
    TextFile::ReadResult const ok = TextFile::Read(path, 100);
    EXPECT_EQ(ok.status, TextFile::Status::Ok);
    EXPECT_EQ(ok.content.size(), 100U);
    EXPECT_EQ(TextFile::Inspect(path, 99), TextFile::Status::TooLarge);
    EXPECT_EQ(TextFile::Read(path, 99).status, TextFile::Status::TooLarge);
}

TEST(TextFileLineReader, SplitsAtLineFeedsOnly)
{
    struct Case {
        char const* text;
        std::vector<std::string> lines;
    };
    Case const cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\nb\n", {"a\r", "", "b"}},
    };
    // A line feed ends a line and does not start another, so "a" and "a\n" both give one line. A
    // carriage return stays part of its line. Next hands out views, which are copied into strings
    // before the next call. After Rewind it must find a line again, except in an empty text.
    for (Case const& c : cases) {
        TextFile::LineReader reader(c.text);
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.Next(line)) {
            lines.emplace_back(line);
        }
        EXPECT_EQ(lines, c.lines) << "text: " << c.text;
        reader.Rewind();
        EXPECT_EQ(reader.Next(line), !c.lines.empty());
    }
}

TEST(TextFileText, ControlCharactersBecomeBlanks)
{
    // Each control character becomes one blank, so the length of 9 is kept: CR, LF, tab and 0x7F
    // give four blanks, and the final 0x01 gives one. Bytes above 0x7F, such as the UTF-8 pair C3
    // A9, pass unchanged.
    EXPECT_EQ(TextFile::ReplaceControlCharacters(std::string("1.0\r\n\t\x7f" "x\x01", 9)), "1.0    x ");
    EXPECT_EQ(TextFile::ReplaceControlCharacters("V 2.1 \xc3\xa9"), "V 2.1 \xc3\xa9");
}

} // namespace
