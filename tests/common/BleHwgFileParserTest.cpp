/*
 * Checks the BLE HWG writer and reader against a stored golden file and against texts derived from
 * it. The helpers cut off, edit or recompute the check lines, so a case can change the body
 * without tripping the checksum, or trip it on purpose. The fixture gives each of its tests a
 * temporary directory, where bytes, file modes and what is left after a refusal are examined. The
 * table-driven reader cases name the error they expect or, when that is empty, expect the golden
 * bytes back.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "OrvantaException.h"
#include "ReaderBleConfiguration.h"
#include "TestFiles.h"
#include "common/BleHwgFileParser.h"
#include "common/HwgFileParser.h"

namespace {

using VelCommon::BleDataType;
using VelCommon::BleHwgFileParser;
using VelCommon::BleHwgFileVersions;
using VelCommon::CalculateCrc32Hex;
using VelCommon::ReaderBleConfiguration;
using VelTestSupport::ReadFileBytes;
using VelTestSupport::TempDirectory;
using VelTestSupport::WriteFileBytes;

// The data directory is located from this source file's path as the compiler saw it, so the source
// tree has to be in place when the tests run.
std::string DataFile(char const* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// The same ten bytes as in ble_data.hwg, which lists them as a row of eight and a row of two.
// Changing them means changing that file too, along with the check value and the rows that cases
// below spell out.
std::vector<uint8_t> const GoldenBytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0xFE};
std::string const GoldenText = ReadFileBytes(DataFile("ble_data.hwg"));

ReaderBleConfiguration Configuration(BleDataType type, std::vector<uint8_t> const& bytes)
{
    ReaderBleConfiguration configuration{};
    configuration.SetBleDataType(type);
    configuration.SetBleData(bytes);
    return configuration;
}

// The golden file carries these texts in its header, so the byte-for-byte comparisons hold only
// with exactly these values.
BleHwgFileVersions GoldenVersions()
{
    BleHwgFileVersions versions;
    versions.DeviceFirmwareVersion = "FW 2.0";
    versions.LibraryVersion = "Unknown";
    return versions;
}

// Cuts the text just before the end marker. The reader makes no check without that marker, so the
// result can be edited without a new checksum. A text that has no marker comes back whole.
std::string WithoutCheckLines(std::string const& text)
{
    return text.substr(0, text.find("/--- iEndOfHwgFile"));
}

// Replaces the first occurrence only. If the searched text is absent, the test is marked as failed
// and the text comes back unchanged, so a case cannot quietly run on an unedited file.
std::string Edited(std::string text, std::string const& from, std::string const& to)
{
    size_t const at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The checksum covers the body and the marker line with its newline, so the marker must be
// appended before the sum is taken. No newline follows the check line.
std::string WithCheckLine(std::string body)
{
    body += "/--- iEndOfHwgFile\n";
    return body + "iEndOfHwgFile=" + CalculateCrc32Hex(std::vector<uint8_t>(body.begin(), body.end()));
}

mode_t ModeOf(std::string const& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Drops the file type bits, so the result can be compared with plain modes such as 0600.
    return info.st_mode & 07777;
}

// Turns a throw into a comparable text. Only the library's own exception family is caught; another
// exception type escapes and fails the test. The text for no exception differs from the expected
// messages, so a missing throw shows up as a mismatch.
std::string MessageOf(std::function<void()> const& action)
{
    try {
        action();
    } catch (OrvantaException const& e) {
        return e.GetMessage();
    }
    return "(no exception)";
}

class BleHwgFile : public ::testing::Test {
protected:
    // Has to be declared before the path, because members are initialised in declaration order and
    // the path is built from this directory.
    TempDirectory dir;
    std::string path = dir.File("ble.hwg");

    ReaderBleConfiguration ReadText(std::string const& text)
    {
        WriteFileBytes(path, text);
        return BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
    }
};

TEST_F(BleHwgFile, DataSectionIsWrittenByteForByteAndReadsBack)
{
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes), path,
                                                        GoldenVersions(), true);
    EXPECT_EQ(ReadFileBytes(path), GoldenText);

    // Reads the stored file instead of the one just written, so the reader is judged independently
    // of the writer.
    ReaderBleConfiguration const read = BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(DataFile("ble_data.hwg"));
    EXPECT_EQ(read.DataType, BleDataType::Data);
    EXPECT_EQ(read.GetBleData(), GoldenBytes);
    EXPECT_TRUE(read == Configuration(BleDataType::Data, GoldenBytes));
}

TEST_F(BleHwgFile, KeySectionsUseTheDigitTwoAndOnlyTheOwnerMayReadThem)
{
    // A fixed mask makes the modes below predictable: an ordinary file asked for with 0666 ends up
    // as 0644. The previous mask is put back at the end of the test.
    mode_t const mask = ::umask(022);
    for (BleDataType type : {BleDataType::Key, BleDataType::UnencryptedKey}) {
        std::vector<uint8_t> key(128);
        for (size_t i = 0; i < key.size(); ++i) {
            // Gives a recognisable first row: byte 7 is 49, written as 31. Values wrap after 255,
            // so byte 37 (259) becomes 03.
            key[i] = static_cast<uint8_t>(i * 7);
        }
        // Without this the second pass would find the file of the first one, and the mode check
        // would say nothing about a newly created file.
        std::filesystem::remove(path);
        BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(type, key), path, GoldenVersions(), true);
        std::string const text = ReadFileBytes(path);
        EXPECT_NE(text.find("/ Note: DO NOT change the name \"sFldBleData2\"!\n"), std::string::npos);
        EXPECT_NE(text.find("\nBEGIN sFldBleData2\n\n/ BleData2[] =\n00.07.0E.15.1C.23.2A.31\n"), std::string::npos);
        EXPECT_NE(text.find("\n\nEND sFldBleData2\n/--- iEndOfHwgFile\niEndOfHwgFile="), std::string::npos);
        EXPECT_EQ(ModeOf(path), 0600U);

        ReaderBleConfiguration const read = BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
        // Both key types are written to the same section, so the file does not tell them apart and
        // an UnencryptedKey comes back as Key.
        EXPECT_EQ(read.DataType, BleDataType::Key);
        EXPECT_EQ(read.GetBleData(), key);
    }

    std::string const dataPath = dir.File("data.hwg");
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes), dataPath,
                                                        GoldenVersions(), true);
    EXPECT_EQ(ModeOf(dataPath), 0644U);
    ::umask(mask);
}

TEST_F(BleHwgFile, WithoutCheckLineAndWithoutData)
{
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, {}), path, GoldenVersions(),
                                                        false);
    std::string const text = ReadFileBytes(path);
    // Comparing everything from BEGIN to the end of the file also proves that no end marker or
    // check line follows.
    EXPECT_EQ(text.substr(text.find("BEGIN")), "BEGIN sFldBleData1\n\n/ BleData1[] =\n\nEND sFldBleData1\n");
    ReaderBleConfiguration const read = BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
    EXPECT_EQ(read.DataType, BleDataType::Data);
    EXPECT_TRUE(read.GetBleData().empty());
}

TEST_F(BleHwgFile, FullDataSectionRoundTripsAndOneByteMoreIsRefused)
{
    // 384 bytes is the largest size accepted. At eight bytes a row that makes 48 full rows, so the
    // extra 00 added further down sits on a row of its own and becomes byte 385.
    std::vector<uint8_t> full(384);
    for (size_t i = 0; i < full.size(); ++i) {
        full[i] = static_cast<uint8_t>(255 - i);
    }
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, full), path,
                                                        GoldenVersions(), true);
    EXPECT_EQ(BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path).GetBleData(), full);

    std::string const text = Edited(WithoutCheckLines(ReadFileBytes(path)), "\n\nEND", "\n00\n\nEND");
    EXPECT_EQ(MessageOf([&] { ReadText(text); }), "BLE data size (385) exceeds maximum allowed size (384)");
}

TEST_F(BleHwgFile, ControlCharactersInVersionsBecomeBlanks)
{
    BleHwgFileVersions versions;
    versions.DeviceFirmwareVersion = "FW\r\n2.0";
    versions.LibraryVersion = "Unknown\n";
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes), path,
                                                        versions, true);
    std::string const text = ReadFileBytes(path);
    // Each control character turns into one blank, so the carriage return and newline give two. A
    // newline kept as it is would split the header line.
    EXPECT_NE(text.find("\n:Library Version: Unknown \n:Device FW Version: FW  2.0\n"),
              std::string::npos);
    EXPECT_EQ(BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path).GetBleData(), GoldenBytes);
}

TEST_F(BleHwgFile, WriterRefusesToReplaceAnOversizedFile)
{
    // One byte above the 10 MiB limit is refused and the old file keeps its size; exactly 10 MiB,
    // tried below, is still replaced.
    std::string const big(10 * 1024 * 1024 + 1, 'x');
    WriteFileBytes(path, big);
    EXPECT_EQ(MessageOf([&] {
                  BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes),
                                                                      path, GoldenVersions(), true);
              }),
              "File size is too large to be a valid BLE HWG file: " + path);
    EXPECT_EQ(std::filesystem::file_size(path), big.size());

    WriteFileBytes(path, std::string(10 * 1024 * 1024, 'x'));
    BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes), path,
                                                        GoldenVersions(), true);
    EXPECT_EQ(ReadFileBytes(path), GoldenText);
}

TEST_F(BleHwgFile, FailedWriteThrowsAndKeepsTheOldFile)
{
    WriteFileBytes(path, "previous export\n");
    std::string message;
    {
        // The limit object lives only in this block, so the checks after it run without the limit.
        // The golden text does not fit into 100 bytes, which makes the write fail midway.
        VelTestSupport::FileSizeLimit limit(100);
        message = MessageOf([&] {
            BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes), path,
                                                                GoldenVersions(), true);
        });
    }
    // Finding the text at position 0 is a prefix test; the rest of the message holds the system's
    // reason and is left open.
    EXPECT_EQ(message.rfind("Failed to write BLE HWG file: " + path + " (write failed: ", 0), 0U) << message;
    EXPECT_EQ(ReadFileBytes(path), "previous export\n");

    EXPECT_EQ(MessageOf([&] {
                  BleHwgFileParser::WriteBleConfigurationToBleHwgFile(Configuration(BleDataType::Data, GoldenBytes),
                                                                      dir.File("missing/ble.hwg"), GoldenVersions(),
                                                                      true);
              }),
              "Failed to open BLE HWG file for writing: " + dir.File("missing/ble.hwg"));
}

// ---------------------------------------------------------------- reader, one table

struct ReaderCase {
    char const* name;
    // A function, so the text is built when the test body runs and a failed edit inside it is
    // reported against that case.
    std::function<std::string()> content;
    std::string error; // empty: reads as the golden Data section; "{path}" stands for the path
};

// Lets the test framework print a case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, ReaderCase const& c)
{
    return out << c.name;
}

// Spells the ten golden bytes again. Blanks around a piece are trimmed, and the empty pieces left
// by doubled or trailing dots are skipped, as are the comment and the empty line.
std::string const Lenient = " 01 . 23.45.\n/ a comment\n\n67..89.ab. cd .ef.\n10.fe\n";

// Cases that alter the body usually drop or recompute the check lines, so that the intended error
// is reached. The case with another header keeps its outdated check value on purpose and still
// gets the header error, which shows that the header is judged before the checksum.
std::vector<ReaderCase> const ReaderCases = {
    {"golden", [] { return GoldenText; }, ""},
    {"flipped byte", [] { return Edited(GoldenText, "10.FE", "10.FF"); }, "BLE HWG file has been tampered: {path}"},
    {"lower-case check value", [] { return Edited(GoldenText, "=80E3B3B1", "=80e3b3b1"); },
     "BLE HWG file has been tampered: {path}"},
    {"check line with blanks around the equals sign",
     [] { return Edited(GoldenText, "iEndOfHwgFile=", "iEndOfHwgFile = "); }, ""},
    {"check line with two equals signs", [] { return Edited(GoldenText, "iEndOfHwgFile=", "iEndOfHwgFile=="); },
     "Invalid CRC line format in BLE HWG file: iEndOfHwgFile==80E3B3B1"},
    // Unlike the HWG file, the end marker line is covered even with a blank after the marker.
    {"end marker with a blank after it, check over it as well",
     [] {
         std::string const covered = WithoutCheckLines(GoldenText) + "/--- iEndOfHwgFile \n";
         return covered + "iEndOfHwgFile=" + CalculateCrc32Hex(std::vector<uint8_t>(covered.begin(), covered.end()));
     },
     ""},
    {"end marker with a blank after it, check over the lines before it",
     [] {
         // Counterpart of the case above: the same marker line, but left out of the sum, so the
         // check must fail.
         std::string const body = WithoutCheckLines(GoldenText);
         return body + "/--- iEndOfHwgFile \n" + "iEndOfHwgFile=" +
                CalculateCrc32Hex(std::vector<uint8_t>(body.begin(), body.end()));
     },
     "BLE HWG file has been tampered: {path}"},
    {"end marker without check line", [] { return WithoutCheckLines(GoldenText) + "/--- iEndOfHwgFile\n"; },
     "Failed to read CRC line from BLE HWG file"},
    {"no end marker, so no check", [] { return WithoutCheckLines(GoldenText); }, ""},
    {"other header", [] { return Edited(GoldenText, "File ---", "File"); }, "Invalid BLE HWG file header: {path}"},
    {"header with blanks and a carriage return",
     [] { return WithCheckLine(" " + Edited(WithoutCheckLines(GoldenText), "---\n:", "--- \r\n:")); }, ""},
    {"no BEGIN line", [] { return Edited(WithoutCheckLines(GoldenText), "BEGIN", "BEGUN"); },
     "Could not determine BLE data type from HWG file"},
    {"blanks, comments, empty lines, empty pieces and lower case",
     [] { return WithCheckLine(Edited(WithoutCheckLines(GoldenText), "01.23.45.67.89.AB.CD.EF\n10.FE\n", Lenient)); },
     ""},
    {"no END line and no check line", [] { return Edited(WithoutCheckLines(GoldenText), "END sFldBleData1\n", ""); },
     ""},
    {"piece that is not hexadecimal", [] { return Edited(WithoutCheckLines(GoldenText), "10.FE", "10.FG"); },
     "Invalid integer string: \"FG\""},
};

class BleHwgFileReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BleHwgFileReader, ReadsOrRefuses)
{
    ReaderCase const& c = GetParam();
    TempDirectory dir;
    std::string const path = dir.File("in.hwg");
    WriteFileBytes(path, c.content());
    if (c.error.empty()) {
        ReaderBleConfiguration const read = BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
        EXPECT_EQ(read.DataType, BleDataType::Data);
        EXPECT_EQ(read.GetBleData(), GoldenBytes);
        return;
    }
    std::string expected = c.error;
    // The temporary path is known only at run time, so it is filled in here; 6 is the length of
    // the placeholder.
    if (size_t const at = expected.find("{path}"); at != std::string::npos) {
        expected.replace(at, 6, path);
    }
    EXPECT_EQ(MessageOf([&] { BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path); }), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BleHwgFileReader, ::testing::ValuesIn(ReaderCases),
                         [](::testing::TestParamInfo<ReaderCase> const& info) {
                             // The framework accepts only letters, digits and underscores in these
                             // names and wants them unique, so case names must still differ after
                             // the replacement.
                             std::string name;
                             for (char const* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(BleHwgFile, WithoutENDLineTheCheckLineIsReadAsData)
{
    // The checksum is recomputed so that it cannot be the cause of the refusal. With no END line,
    // data reading runs on past the marker, which counts as a comment because of its slash, into
    // the check line. That line has no dot and is therefore taken as one piece.
    std::string const text = WithCheckLine(Edited(WithoutCheckLines(GoldenText), "END sFldBleData1\n", ""));
    std::string const checkLine = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(MessageOf([&] { ReadText(text); }), "Invalid integer string: \"" + checkLine + "\"");
}

TEST_F(BleHwgFile, FirstBeginLineDecidesTheType)
{
    std::string text = WithoutCheckLines(GoldenText);
    // Puts a complete key section in front of the data section. Reading ends at the first END
    // line, so only AA and BB are returned.
    text = Edited(text, "BEGIN sFldBleData1\n", "BEGIN sFldBleData2\n\n/ BleData2[] =\nAA.BB\n\nEND sFldBleData2\n"
                                                "BEGIN sFldBleData1\n");
    ReaderBleConfiguration const read = ReadText(text);
    EXPECT_EQ(read.DataType, BleDataType::Key);
    EXPECT_EQ(read.GetBleData(), (std::vector<uint8_t>{0xAA, 0xBB}));

    // Within one line the data section is tested for first.
    text = Edited(WithoutCheckLines(GoldenText), "BEGIN sFldBleData1\n", "BEGIN sFldBleData2 BEGIN sFldBleData1\n");
    ReaderBleConfiguration const both = ReadText(text);
    EXPECT_EQ(both.DataType, BleDataType::Data);
    EXPECT_EQ(both.GetBleData(), GoldenBytes);
}

TEST_F(BleHwgFile, SizeLimitAndFifo)
{
    std::string text = WithoutCheckLines(GoldenText);
    size_t const limit = 10 * 1024 * 1024;
    // Pads with one comment line: the slash and the newline account for the 2 subtracted, so the
    // total is exactly the limit.
    text += "/" + std::string(limit - text.size() - 2, 'p') + "\n";
    ASSERT_EQ(text.size(), limit);
    EXPECT_EQ(ReadText(text).GetBleData(), GoldenBytes);
    EXPECT_EQ(MessageOf([&] { ReadText(text + "\n"); }), "File size is too large to be a valid BLE HWG file: " + path);

    std::string const fifo = dir.File("fifo.hwg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a FIFO without a writer would wait forever, so getting an error
    // here also shows that the reader does not hang.
    EXPECT_EQ(MessageOf([&] { BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(fifo); }),
              "Not a regular file, cannot be a valid BLE HWG file: " + fifo);
    EXPECT_EQ(MessageOf([&] { BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(dir.File("none")); }),
              "Failed to open BLE HWG file: " + dir.File("none"));
}

} // namespace
