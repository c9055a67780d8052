/*
 * Asks the reader library for its build information, once as a struct of fixed character arrays
 * and once as formatted text, and checks both answers down to the bytes behind the text. Success
 * is a result record of zero bytes; a buffer without room for the text and its terminator gives a
 * filled-in error record and stays untouched. The last test runs a separate child program with
 * trace logging on and looks for the request lines in its output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "facade/ProtocolLibraryInfo.h"
#include "reader/ReaderLibraryInfoBuilder.h"

namespace {

// The scan stops at N, so a field filled to its last byte without a terminator gives N characters
// instead of reading on into the next field.
template <std::size_t N>
std::string Text(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Everything after a field's text is zero up to the field's end.
template <std::size_t N>
bool ZeroAfterText(char const (&field)[N])
{
    std::size_t const length = strnlen(field, N);
    // No zero found within N bytes means the text has no terminator, which counts as a failure
    // rather than as an empty tail.
    if (length == N) {
        return false;
    }
    for (std::size_t i = length; i < N; ++i) {
        if (field[i] != '\0') {
            return false;
        }
    }
    return true;
}

// Looks at the raw bytes instead of the members, so a stray value in a message buffer behind its
// terminator is noticed as well.
bool AllZero(VelResult const& result)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(&result);
    for (std::size_t i = 0; i < sizeof(result); ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(ReaderLibraryInfo, HoldsTheReaderLibrarysTexts)
{
    Vel::LibraryInfo info;
    // The fill is not zero, so a byte that the call leaves unwritten stays 0x7E and shows up in
    // the checks of the texts or of the tails.
    std::memset(&info, 0x7E, sizeof(info));
    VelResult const result = Vel::GetLibraryInfo(info);
    EXPECT_TRUE(AllZero(result));

    EXPECT_EQ(Text(info.LibraryName), "Velmora Library");
    EXPECT_EQ(Text(info.ShortName), "VEL Reader");
    EXPECT_EQ(Text(info.Description), "Library for Orvanta Velmora");
    EXPECT_EQ(Text(info.ExtendedDescription), Text(info.Description));
    EXPECT_EQ(Text(info.Vendor), "Orvanta, Inc.");
    EXPECT_EQ(Text(info.IsAlphaBuild), "false");
    EXPECT_EQ(Text(info.BumpType), "minor");
    EXPECT_EQ(Text(info.BuildType), "Release");
    for (std::string const& aux : {Text(info.AuxiliaryText1), Text(info.AuxiliaryText2), Text(info.AuxiliaryText3),
                                  Text(info.AuxiliaryText4)}) {
        EXPECT_EQ(aux, "Unknown");
    }
    std::string const number = Text(info.BuildNumber);
    EXPECT_TRUE(std::regex_match(number, std::regex("[0-9]+"))) << number;
    EXPECT_EQ(Text(info.Version), "1.6.0+" + number);
    EXPECT_EQ(Text(info.BuildVersion), Text(info.Version));
    // With a branch called main and build number 42 this expects 1.6.0.main+42, while Version is
    // 1.6.0+42.
    EXPECT_EQ(Text(info.InformationalVersion), "1.6.0." + Text(info.Branch) + "+" + number);
    EXPECT_TRUE(std::regex_match(Text(info.Commit), std::regex("[0-9a-f]{40}"))) << Text(info.Commit);
    EXPECT_EQ(Text(info.FullCommit), Text(info.Commit));
    EXPECT_EQ(Text(info.SourceCommit), Text(info.Commit));
    EXPECT_TRUE(std::regex_match(Text(info.BuildDate),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}:[0-9]{2}:[0-9]{2}\\+0000")))
        << Text(info.BuildDate);
    EXPECT_FALSE(Text(info.LegalNotice).empty());
    EXPECT_EQ(Text(info.LegalNotice).back(), '.');

    // No byte of the caller's earlier content survives anywhere.
    EXPECT_TRUE(ZeroAfterText(info.LibraryName));
    EXPECT_TRUE(ZeroAfterText(info.ShortName));
    EXPECT_TRUE(ZeroAfterText(info.LicenseNotice));
    EXPECT_TRUE(ZeroAfterText(info.IsAlphaBuild));
    EXPECT_TRUE(ZeroAfterText(info.AuxiliaryText4));
    EXPECT_TRUE(ZeroAfterText(info.BuildPath));
}

TEST(ReaderLibraryInfo, TextNeedsRoomForItsTerminator)
{
    std::string const text = VelProtocol::FormatLibraryInfoText(Vel::BuildLibraryInfoStruct());
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    EXPECT_EQ(text.rfind("Library Name: Velmora Library\n", 0), 0u);

    // One byte short on purpose: the buffer holds the characters but not the terminator, so the
    // call has to fail and leave each z in place.
    std::vector<char> exact(text.size(), 'z');
    VelResult const tooSmall = Vel::GetLibraryInfoAsString(exact.data(), exact.size());
    EXPECT_EQ(tooSmall.HasException, 1);
    EXPECT_STREQ(tooSmall.Message, "Buffer size too small for library info string");
    EXPECT_STREQ(tooSmall.ExceptionType, "BufferSizeException");
    EXPECT_STREQ(tooSmall.File, "");
    int32_t const line = tooSmall.Line; // unaligned: read through a copy
    EXPECT_EQ(line, 0);
    EXPECT_STREQ(tooSmall.Function, "");
    EXPECT_EQ(tooSmall.HasProtocolException, 0);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), std::string(text.size(), 'z')) << "nothing written";

    // Ten bytes more than the text: one takes the terminator, and the loop below expects the other
    // nine to be cleared too.
    std::vector<char> roomy(text.size() + 10, 'z');
    VelResult const fits = Vel::GetLibraryInfoAsString(roomy.data(), roomy.size());
    EXPECT_TRUE(AllZero(fits));
    EXPECT_EQ(std::string(roomy.data(), text.size()), text);
    for (std::size_t i = text.size(); i < roomy.size(); ++i) {
        EXPECT_EQ(roomy[i], '\0') << "byte " << i;
    }
}

TEST(ReaderLibraryInfo, NullBufferOrSizeZeroFailsLikeASmallBuffer)
{
    // With size zero even a valid pointer must not be written through.
    char untouched = 'z';
    for (VelResult const& result :
         {Vel::GetLibraryInfoAsString(nullptr, 100000), Vel::GetLibraryInfoAsString(&untouched, 0)}) {
        EXPECT_EQ(result.HasException, 1);
        EXPECT_STREQ(result.Message, "Buffer size too small for library info string");
        EXPECT_STREQ(result.ExceptionType, "BufferSizeException");
    }
    EXPECT_EQ(untouched, 'z');
}

} // namespace

namespace {

TEST(ReaderLibraryInfoChild, TracesEachRequestOnTheReaderChannel)
{
    // The trace level goes in through the child's environment, so the test program's own logging
    // stays as it is.
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("library_info_child"), {},
                                                 {{"VEL_LOG_LEVEL", "trace"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[READER] Reader: GetLibraryInfo\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[READER] Reader: GetLibraryInfoAsString\n"), std::string::npos) << result.out;
}

} // namespace
