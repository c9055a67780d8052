/*
 * Feeds INI texts to the smart-card file parser and checks the blobs it returns or the message it
 * refuses them with. A text is a list of three-line blobs (title, hdr=, data=), followed by an end
 * line and an iEndOfIniFile line with a CRC-32 of what precedes the end line. IniFile appends that
 * tail to a body, so a refusal can be put down to the body and not to a wrong check value. The
 * fixture's Read writes the text to a temporary file and parses it, and Refusal turns the
 * exception into a string to compare.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "OrvantaException.h"
#include "SmartCardConfiguration.h"
#include "TestFiles.h"
#include "common/HwgFileParser.h"
#include "common/SmartCardConfigurationFileParser.h"

namespace {

using VelCommon::CalculateCrc32Hex;
using VelCommon::SmartCardConfiguration;
using VelCommon::SmartCardConfigurationFileParser;
using VelTestSupport::ReadFileBytes;
using VelTestSupport::TempDirectory;
using VelTestSupport::WriteFileBytes;

// The path is derived from __FILE__, so the data directory has to stay beside this source file and
// be present when the tests run.
std::string DataFile(char const* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// The lines before the end line, then the end line and a check line over them.
std::string IniFile(std::string const& body, std::string const& endLine = "[EOF]")
{
    // The check value covers the body including its last newline, but not the end line. No newline
    // follows the value.
    return body + endLine + "\niEndOfIniFile=" + CalculateCrc32Hex(std::vector<uint8_t>(body.begin(), body.end()));
}

class SmartCardIniFile : public ::testing::Test {
protected:
    TempDirectory dir;
    // Uses dir, so it must be declared after it: members are initialised in declaration order.
    std::string path = dir.File("cards.ini");

    std::vector<SmartCardConfiguration> Read(std::string const& text)
    {
        WriteFileBytes(path, text);
        return SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(path);
    }

    // The text "(accepted)" matches none of the expected messages, so input that wrongly gets
    // through fails the comparison. Exceptions of other types are not caught here and fail the
    // test.
    std::string Refusal(std::string const& text)
    {
        try {
            Read(text);
        } catch (OrvantaException const& e) {
            return e.GetMessage();
        }
        return "(accepted)";
    }
};

TEST_F(SmartCardIniFile, GoldenFileYieldsTwoBlobsInFileOrder)
{
    auto const blobs =
        SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(DataFile("two_blobs.ini"));
    ASSERT_EQ(blobs.size(), 2U);
    EXPECT_EQ(blobs[0].Header.BlobType, 1);
    EXPECT_EQ(blobs[0].Header.HeaderByte1, 0);
    EXPECT_EQ(static_cast<int>(blobs[0].Header.DataLength), 3);
    EXPECT_EQ(blobs[0].Header.HeaderByte4, 0);
    EXPECT_EQ(std::vector<uint8_t>(blobs[0].Data, blobs[0].Data + 3), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(blobs[1].Header.BlobType, 15);
    EXPECT_EQ(blobs[1].Header.HeaderByte1, 7);
    EXPECT_EQ(static_cast<int>(blobs[1].Header.DataLength), 2);
    EXPECT_EQ(blobs[1].Header.HeaderByte4, 9);
    EXPECT_EQ(std::vector<uint8_t>(blobs[1].Data, blobs[1].Data + 2), (std::vector<uint8_t>{0x01, 0xFF}));
}

TEST_F(SmartCardIniFile, CheckValueCoversEverythingBeforeTheEndLineOnly)
{
    std::string const golden = ReadFileBytes(DataFile("two_blobs.ini"));
    std::string changedEndLine = golden;
    // The end line is still recognised with [EOF] in the middle of it, and its wording does not
    // affect the check value.
    changedEndLine.replace(changedEndLine.find("[EOF]"), 5, "; [EOF] end of blobs");
    EXPECT_EQ(Read(changedEndLine).size(), 2U);

    std::string changedByte = golden;
    changedByte.replace(changedByte.find("AA BB"), 5, "AA BC");
    EXPECT_EQ(Refusal(changedByte), "SmartCard Ini file has been tampered: " + path);

    std::string lowerCase = golden;
    // 14 is the length of "iEndOfIniFile=", so only the check value is lowered and the key stays
    // intact. The refusal shows that the comparison is case-sensitive.
    size_t const check = lowerCase.find("iEndOfIniFile=") + 14;
    for (size_t i = check; i < lowerCase.size(); ++i) {
        lowerCase[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerCase[i])));
    }
    // With digits alone, lowering would change nothing and the test would expect a valid file to
    // be refused.
    ASSERT_NE(lowerCase, golden) << "the golden check value has no letter";
    EXPECT_EQ(Refusal(lowerCase), "SmartCard Ini file has been tampered: " + path);
}

struct IniCase {
    char const* name;
    std::string text;
    std::string error;
};

std::ostream& operator<<(std::ostream& out, IniCase const& c)
{
    return out << c.name;
}

// The first three texts have a missing or malformed check line; the others get a correct one from
// IniFile and fail in the body. For example, "AA  BB" splits into AA, an empty piece and BB, and
// the empty piece is refused as an integer. A header length of 2 with only AA gives the record's
// own count message, passed on unchanged. The table is filled during static initialisation, so
// CalculateCrc32Hex runs before main.
std::vector<IniCase> const IniCases = {
    {"no end line", "[Blob1]\nhdr=01 00 1 00\ndata=AA\niEndOfIniFile=00000000",
     "Failed to read iEndOfIniFile from Ini file"},
    {"end line without check line", "[Blob1]\nhdr=01 00 1 00\ndata=AA\n[EOF]\n",
     "Failed to read iEndOfIniFile from Ini file"},
    {"blank before the check line's equals sign", "[EOF]\niEndOfIniFile =00000000",
     "Invalid line format in Ini file: iEndOfIniFile =00000000"},
    {"header key with a blank", IniFile("[Blob1]\nhdr =01 00 1 00\ndata=AA\n"),
     "Invalid line format in Ini file: hdr =01 00 1 00"},
    {"header line missing", IniFile("[Blob1]\ndata=AA\n"), "Invalid line format in Ini file: data=AA"},
    {"data with nothing after its equals sign", IniFile("[Blob1]\nhdr=01 00 0 00\ndata=\n"),
     "Invalid line format in Ini file: data="},
    {"blob cut short by the end line", IniFile("[Blob1]\nhdr=01 00 1 00\n"), "Invalid line format in Ini file: [EOF]"},
    {"two blanks between header fields", IniFile("[Blob1]\nhdr=01  00 1 00\ndata=AA\n"),
     "Invalid Blob Header format: 01  00 1 00"},
    {"three header fields", IniFile("[Blob1]\nhdr=01 00 1\ndata=AA\n"), "Invalid Blob Header format: 01 00 1"},
    {"header field not hexadecimal", IniFile("[Blob1]\nhdr=01 00 1 0x0\ndata=AA\n"),
     "Invalid integer string: \"0x0\""},
    {"two blanks between data bytes", IniFile("[Blob1]\nhdr=01 00 2 00\ndata=AA  BB\n"),
     "Invalid integer string: \"\""},
    {"data count differs from the header", IniFile("[Blob1]\nhdr=01 00 2 00\ndata=AA\n"),
     "Blob data length does not match with datalength in header"},
    {"blob type refused by the record", IniFile("[Blob1]\nhdr=03 00 1 00\ndata=AA\n"),
     "Invalid blob type for SmartCardConfiguration"},
};

class SmartCardIniReader : public SmartCardIniFile, public ::testing::WithParamInterface<IniCase> {};

TEST_P(SmartCardIniReader, Refuses)
{
    IniCase const& c = GetParam();
    EXPECT_EQ(Refusal(c.text), c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, SmartCardIniReader, ::testing::ValuesIn(IniCases),
                         [](::testing::TestParamInfo<IniCase> const& info) {
                             // Google Test wants unique names made of letters, digits and
                             // underscores. "three header fields" becomes three_header_fields; two
                             // case names that differ only in punctuation would clash.
                             std::string name;
                             for (char const* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(SmartCardIniFile, ListEndsAtTheFirstLineWithoutBlob)
{
    // The blank line ends the list; the blob after it is ignored, even a broken one.
    std::string const text =
        IniFile("[Blob1]\nhdr=01 00 1 00\ndata=AA\n\n[Blob2]\nhdr=01 00 1 00\ndata=AA BB CC\n");
    // The second blob announces 1 byte and carries 3, so reading it would raise the count error
    // instead of returning one blob.
    auto const blobs = Read(text);
    ASSERT_EQ(blobs.size(), 1U);
    EXPECT_EQ(blobs[0].Data[0], 0xAA);

    EXPECT_TRUE(Read(IniFile("; a comment first\n[Blob1]\nhdr=01 00 1 00\ndata=AA\n")).empty());
    EXPECT_TRUE(Read(IniFile("")).empty());
}

TEST_F(SmartCardIniFile, FieldsKeepTheirLowBitsAndTrailingBlanksAreHarmless)
{
    // Header fields are hexadecimal, the length included, and are cut to their width: 10F becomes
    // 0F, 1FF becomes FF, 2AB becomes AB, and the 16-bit length 10002 becomes 2, which matches the
    // two data bytes. The title line needs no brackets.
    auto const blobs = Read(IniFile("Blob\nhdr=10F 1FF 10002 2AB\ndata=de AD \n"));
    ASSERT_EQ(blobs.size(), 1U);
    EXPECT_EQ(blobs[0].Header.BlobType, 0x0F);
    EXPECT_EQ(blobs[0].Header.HeaderByte1, 0xFF);
    EXPECT_EQ(static_cast<int>(blobs[0].Header.DataLength), 2);
    EXPECT_EQ(blobs[0].Header.HeaderByte4, 0xAB);
    EXPECT_EQ(blobs[0].Data[0], 0xDE);
    EXPECT_EQ(blobs[0].Data[1], 0xAD);
}

TEST_F(SmartCardIniFile, SizeLimitFifoAndMissingFile)
{
    size_t const limit = 10 * 1024 * 1024;
    std::string body = "; " + std::string(limit, 'p');
    // An empty body gives the size of the tail alone. The body is then cut to limit - tail - 1 and
    // gets a newline, so that body and tail add up to the limit. One more byte must be refused.
    std::string text = IniFile("");
    // Pad the covered comment line so the whole file is exactly the limit.
    body.resize(limit - text.size() - 1);
    body += '\n';
    text = IniFile(body);
    ASSERT_EQ(text.size(), limit);
    EXPECT_TRUE(Read(text).empty());
    EXPECT_EQ(Refusal(text + "\n"), "File size is too large to be a valid ini file: " + path);

    std::string const fifo = dir.File("fifo.ini");
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here. The
    // parser has to notice the file type without waiting, or the test hangs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(fifo);
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Not a regular file, cannot be a valid ini file: " + fifo);
    }
    try {
        SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(dir.File("none.ini"));
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to open SmartCard Ini file: " + dir.File("none.ini"));
    }
}

} // namespace
