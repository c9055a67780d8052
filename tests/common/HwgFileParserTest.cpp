/*
 * Checks that configurations survive the trip into an HWG file and back, and that damaged or
 * unsuitable input is refused with an exact message. Fixed configurations and 128-byte images are
 * written and compared with golden files byte for byte, and the same golden files are read back,
 * so that writer and reader are each held to a fixed text and not just to each other. Refusals by
 * the reader are mostly driven by a table that edits the golden text in one place and states the
 * expected error. Edits made after the check lines are cut off reach the parser; edits under an
 * intact check line are reported as tampering. The configurations, images and golden files belong
 * together, so changing one means changing the others.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ExtendedConfiguration.h"
#include "OrvantaException.h"
#include "ReaderConfigurationStruct.h"
#include "TestFiles.h"
#include "common/HwgFileParser.h"

namespace {

using VelCommon::CalculateCrc32Hex;
using VelCommon::ExtendedConfiguration;
using VelCommon::HwgFileParser;
using VelCommon::HwgFileWriteOptions;
using VelCommon::ReaderConfiguration;
using VelTestSupport::ReadFileBytes;
using VelTestSupport::TempDirectory;
using VelTestSupport::WriteFileBytes;

// Builds the path from the location of this source file as the compiler recorded it, so the golden
// files have to be in the data directory beside the source when the tests run.
std::string DataFile(char const* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

std::vector<uint8_t> Bytes(std::string const& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// ---------------------------------------------------------------- CRC-32

TEST(Crc32, StandardCheckValueAndEmptyInput)
{
    EXPECT_EQ(CalculateCrc32Hex(Bytes("123456789")), "CBF43926");
    // No input gives zero, still padded to eight digits.
    EXPECT_EQ(CalculateCrc32Hex({}), "00000000");
    EXPECT_EQ(VelCommon::Crc32Table[1], 0x77073096U);
    EXPECT_EQ(VelCommon::Crc32Table[255], 0x2D02EF8DU);
}

// Compares the project's CRC with zlib's as an independent reference, over lengths from one byte
// to 100000 and on both sides of 256.
TEST(Crc32, AgreesWithZlibOnRandomData)
{
    // A fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(20261218);
    for (size_t length : {1U, 2U, 7U, 255U, 256U, 4096U, 100000U}) {
        std::vector<uint8_t> data(length);
        for (uint8_t& byte : data) {
            byte = static_cast<uint8_t>(random());
        }
        // The inner call with Z_NULL returns zlib's starting value; the outer one runs over the
        // data.
        uLong const expected = ::crc32(::crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
        // Eight hexadecimal digits and the terminating null. The format pads with zeros and uses
        // capitals, as the project's function does.
        char text[9];
        std::snprintf(text, sizeof text, "%08lX", expected);
        EXPECT_EQ(CalculateCrc32Hex(data), text) << "length " << length;
    }
}

// ---------------------------------------------------------------- configurations of the golden files

ReaderConfiguration ConfigurationA()
{
    // These values appear in the golden text that the reader table edits, such as 16 for the ID
    // bit count and 1000 for the data hold time. The card type is left at its default because a
    // file with one configuration does not bring it back.
    ReaderConfiguration c{};
    c.SetAzertyKeyboardShift(true)
        .SetTotalStripLeadingParityCount(1)
        .SetTotalStripTrailingParityCount(1)
        .SetIdBitCount(16)
        .SetExpectedBitCount(26)
        .SetUseFixedLengthForFacAndId(true)
        .SetEnforceExpectedBitCount(true)
        .SetStripFacFromId(true)
        .SetSendFacAfterStripping(true)
        .SetUseIdAndFacDelimiter(true)
        .SetIdAndFacDelimiter(58)
        .SetTerminationCharacter(13)
        .SetIdDigitCount(5)
        .SetFacDigitCount(3)
        .SetLegacyBitStreamTimeOutMs(100)
        .SetDataHoldTimeMs(1000)
        .SetLockOutTimeMs(1500)
        .SetKeyPressTimeMs(8)
        .SetKeyReleaseTimeMs(12)
        .SetUseLeadingCharacters(true)
        .SetEnableBeepOnCardRead(true)
        .SetUseIndividualIdAndFacNumberFormats(true)
        .SetEnableHexadecimalId(true)
        .SetEnableIdExtendedPrecision(true)
        .SetUsbBootDevice(true)
        .SetEnableRedLed(true)
        .SetEnableOemBeeper(true);
    c.AddLeadingCharacter(65).AddTrailingCharacter(90).AddCardGoneCharacter(13);
    return c;
}

ReaderConfiguration ConfigurationC()
{
    // Sets many of the flags and numbers that configuration A leaves at their defaults, so the two
    // together exercise far more of the file's property lines than either alone. It is the last of
    // the three configurations in the golden file.
    ReaderConfiguration c{};
    c.SetEnableFacExtendedPrecision(true)
        .SetTotalStripLeadingParityCount(142)
        .SetIdBitCount(255)
        .SetExpectedBitCount(37)
        .SetDisableKeystrokeTerminationCharacter(true)
        .SetEnableContinuousRead(true)
        .SetDisableKeystroking(true)
        .SetTerminationCharacter(9)
        .SetIdDigitCount(26)
        .SetFacDigitCount(26)
        .SetEnableExtendedMode(true)
        .SetLegacyBitStreamTimeOutMs(1020)
        .SetDataHoldTimeMs(12750)
        .SetLockOutTimeMs(50)
        .SetKeyPressTimeMs(1020)
        .SetKeyReleaseTimeMs(4)
        .SetUseLeadingCharacters(true)
        .SetUseHexadecimalForBothFacAndId(true)
        .SetInvertWiegandBits(true)
        .SetUseDataInvert(true)
        .SetReverseWiegandBits(true)
        .SetReverseWiegandBytes(true)
        .SetUseNumericKeypad(true)
        .SetEnableHexadecimalFac(true)
        .SetEnableProxProEmulation(true)
        .SetUseLowercaseHex(true)
        .SetEnabledSoftwareControlledLed(true)
        .SetEnableGreenLed(true)
        .SetEnableOemRelay(true)
        .SetCardType(65535);
    c.AddLeadingCharacter(88).AddTrailingCharacter(89).AddTrailingCharacter(87);
    c.AddCardGoneCharacter(10).AddCardGoneCharacter(13);
    return c;
}

// Fills 128 bytes with 0xFF, lays front over the beginning and sets the last two bytes.
// EmptyImage, for example, becomes 4 given bytes, 122 bytes of 0xFF and two zeros. The front may
// hold at most 126 bytes: the two last bytes would overwrite a longer one, and beyond 128 the copy
// would run past the vector.
std::vector<uint8_t> Image(std::vector<uint8_t> front, uint8_t byte126, uint8_t byte127)
{
    std::vector<uint8_t> image(128, 0xFF);
    std::copy(front.begin(), front.end(), image.begin());
    image[126] = byte126;
    image[127] = byte127;
    return image;
}

// One field entry, one separator of two characters.
std::vector<uint8_t> ImageA()
{
    // The low five bits of the second and third bytes are counts: 0x41 is 0x40 with one field
    // entry, 0x21 is 0x20 with one separator. The field entry takes four bytes (CA 42 08 1A), the
    // separator definition two (82 00), and the separator's two characters follow (2C 28).
    return Image({0x14, 0x41, 0x21, 0x10, 0xCA, 0x42, 0x08, 0x1A, 0x82, 0x00, 0x2C, 0x28}, 0x01, 0x1A);
}

std::vector<uint8_t> EmptyImage()
{
    // Both counts are zero here (0x40 and 0x20), so everything between the four header bytes and
    // the last two is filler.
    return Image({0x14, 0x40, 0x20, 0x10}, 0x00, 0x00);
}

// Two field entries, no separator.
std::vector<uint8_t> ImageC()
{
    // 0x42 counts two field entries of four bytes each, 80 00 00 08 and A0 80 08 10; 0x20 counts
    // no separators, so filler follows at once.
    return Image({0x14, 0x42, 0x20, 0x10, 0x80, 0x00, 0x00, 0x08, 0xA0, 0x80, 0x08, 0x10}, 0x03, 0x18);
}

// The version texts are those in the golden files; a different text would break the byte
// comparisons. Without the check line the output also lacks the end marker.
HwgFileWriteOptions GoldenOptions(bool crc = true)
{
    HwgFileWriteOptions options;
    options.DeviceFirmwareVersion = "1.2.3";
    options.LibraryVersion = "Unknown";
    options.WriteCrc = crc;
    return options;
}

// Uses EXPECT and not ASSERT, so one call can report both a difference in the record and one in
// the boot-device flag.
void ExpectSameConfiguration(ReaderConfiguration const& actual, ReaderConfiguration const& expected)
{
    EXPECT_TRUE(actual == expected);
    // Equality leaves the boot-device flag out; the file carries it.
    EXPECT_EQ(actual.UsbBootDevice, expected.UsbBootDevice);
}

// The two lists run in parallel: images[i] is the extended part of flat[i], and both must have the
// same length.
struct ThreeConfigurations {
    std::vector<ReaderConfiguration> flat;
    std::vector<std::vector<uint8_t>> images;
};

ThreeConfigurations Three()
{
    ReaderConfiguration first = ConfigurationA();
    // Card type and priority are added to A here because files with several configurations carry
    // the card type, while the one-configuration file does not return it.
    first.SetCardType(2).SetHighPriorityCardType(true);
    return {{first, ReaderConfiguration{}, ConfigurationC()}, {ImageA(), EmptyImage(), ImageC()}};
}

// dir has to be declared before path, since members are initialised in order of declaration and
// path is built from dir.
class HwgFile : public ::testing::Test {
protected:
    TempDirectory dir;
    std::string path = dir.File("out.hwg+");

    // Converts the raw images and passes both lists on without comparing their lengths, which lets
    // a test hand the writer lists that do not match. It writes to the member path, so a test can
    // redirect it by assigning path first.
    void Write(std::vector<ReaderConfiguration> const& flat, std::vector<std::vector<uint8_t>> const& images,
               HwgFileWriteOptions const& options)
    {
        std::vector<ExtendedConfiguration> extended;
        for (auto const& image : images) {
            extended.push_back(ExtendedConfiguration::FromVector(image));
        }
        HwgFileParser::WriteConfigurationToHwgFile(flat, extended, path, options);
    }
};

// ---------------------------------------------------------------- golden files and round trips

TEST_F(HwgFile, OneConfigurationIsWrittenByteForByte)
{
    Write({ConfigurationA()}, {ImageA()}, GoldenOptions());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(DataFile("one_configuration.hwg+")));
}

// Reads the golden file and not the writer's own output, so an error made alike in writer and
// reader cannot cancel out.
TEST_F(HwgFile, OneConfigurationReadsBackWithoutCardType)
{
    auto const pairs = HwgFileParser::ReadConfigurationFromHwgFile(DataFile("one_configuration.hwg+"));
    ASSERT_EQ(pairs.size(), 1U);
    ExpectSameConfiguration(pairs[0].first, ConfigurationA());
    EXPECT_EQ(static_cast<int>(pairs[0].first.CardType), 0);
    EXPECT_EQ(pairs[0].second.ToVector(), ImageA());
}

TEST_F(HwgFile, ThreeConfigurationsAreWrittenByteForByteAndReadBack)
{
    ThreeConfigurations const three = Three();
    Write(three.flat, three.images, GoldenOptions());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(DataFile("three_configurations.hwg+")));

    auto const pairs = HwgFileParser::ReadConfigurationFromHwgFile(DataFile("three_configurations.hwg+"));
    ASSERT_EQ(pairs.size(), 3U);
    for (size_t i = 0; i < 3; ++i) {
        // Adds the index to failure messages, because the helper's own lines do not tell which
        // configuration differed.
        SCOPED_TRACE(i);
        ExpectSameConfiguration(pairs[i].first, three.flat[i]);
        EXPECT_EQ(pairs[i].second.ToVector(), three.images[i]);
    }
}

TEST_F(HwgFile, RoundTripWithoutCheckLine)
{
    ThreeConfigurations const three = Three();
    Write(three.flat, three.images, GoldenOptions(false));
    std::string const text = ReadFileBytes(path);
    EXPECT_EQ(text.find("iEndOfHwgFile"), std::string::npos);
    // The separator is 14 characters plus a line feed, hence 15. It also follows the last
    // configuration, and the reader must not take that for the start of a fourth.
    EXPECT_EQ(text.substr(text.size() - 15), "##NEXTCONFIG##\n");
    auto const pairs = HwgFileParser::ReadConfigurationFromHwgFile(path);
    ASSERT_EQ(pairs.size(), 3U);
    ExpectSameConfiguration(pairs[2].first, three.flat[2]);
}

TEST_F(HwgFile, NoConfigurationsWritesOnlyTheHeadAndCannotBeRead)
{
    Write({}, {}, GoldenOptions());
    // The check value is computed over everything up to and including the end marker line with its
    // line feed; the check line itself has no line feed after it.
    std::string const head = "/--- Calvex and OEM Reader Configuration Template File ---\nLibraryVersion = Unknown\n"
                             "DeviceFirmwareVersion = 1.2.3\n/--- iEndOfHwgFile\n";
    EXPECT_EQ(ReadFileBytes(path), head + "iEndOfHwgFile = " + CalculateCrc32Hex(Bytes(head)));
    try {
        // The check value is correct, so the reader gets past it and fails at the first property
        // it looks for.
        HwgFileParser::ReadConfigurationFromHwgFile(path);
        FAIL() << "an empty file was read";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Missing property AZERTYShiftlock in HWG file");
        EXPECT_EQ(e.GetFile(), "HwgFileParser");
        EXPECT_EQ(e.GetFunction(), "extractNextConfiguration");
    }
}

// Line feed, carriage return and tab each become one blank, so "FW\n2.0\r" is stored as "FW 2.0 "
// with the trailing blank kept. A raw line feed would split the version over two lines.
TEST_F(HwgFile, ControlCharactersInVersionsCannotBreakLines)
{
    HwgFileWriteOptions options = GoldenOptions(true);
    options.DeviceFirmwareVersion = "FW\n2.0\r";
    options.LibraryVersion = "1\t2";
    Write({ConfigurationA()}, {ImageA()}, options);
    std::string const text = ReadFileBytes(path);
    EXPECT_NE(text.find("\nLibraryVersion = 1 2\nDeviceFirmwareVersion = FW 2.0 \n"),
              std::string::npos);
    auto const pairs = HwgFileParser::ReadConfigurationFromHwgFile(path);
    ASSERT_EQ(pairs.size(), 1U);
    ExpectSameConfiguration(pairs[0].first, ConfigurationA());
}

// ---------------------------------------------------------------- writer failures

TEST_F(HwgFile, WriterRefusesListsOfDifferentLengths)
{
    try {
        // Two flat configurations against one image: the exception must come without an output
        // file being left behind.
        Write({ConfigurationA(), ConfigurationC()}, {ImageA()}, GoldenOptions());
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "The number of configurations and extended configurations must be the same.");
        EXPECT_EQ(e.GetFunction(), "WriteConfigurationToHwgFile");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HwgFile, WriterReportsAnUnwritableTarget)
{
    // The directory "missing" is not created, so opening the target fails. The writer is expected
    // to report this and not to create directories.
    path = dir.File("missing/out.hwg+");
    try {
        Write({ConfigurationA()}, {ImageA()}, GoldenOptions());
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to open HWG file for writing: " + path);
    }
}

// Makes the write fail part way and checks that the former content survives, which a writer that
// truncated the target first could not manage.
TEST_F(HwgFile, FailedWriteThrowsAndKeepsTheOldFile)
{
    WriteFileBytes(path, "previous export\n");
    try {
        // The limit of 1000 bytes is too small for one exported configuration. The object is
        // destroyed when the try block is left, before the checks that follow.
        VelTestSupport::FileSizeLimit limit(1000);
        Write({ConfigurationA()}, {ImageA()}, GoldenOptions());
        FAIL() << "a failed write was reported as success";
    } catch (OrvantaException const& e) {
        // rfind with position 0 tests for a prefix. The rest of the message is the reason for the
        // failed write and is left open.
        EXPECT_EQ(e.GetMessage().rfind("Failed to write HWG file: " + path + " (write failed: ", 0), 0U)
            << e.GetMessage();
    }
    EXPECT_EQ(ReadFileBytes(path), "previous export\n");
    // The old file must be the one entry left, so a partly written temporary file would be noticed
    // here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()),
              1);
}

TEST_F(HwgFile, WriterOverwritesAnOversizedFile)
{
    // One byte more than the reader accepts. The size limit concerns files to be read and must not
    // stop the writer from replacing such a file.
    WriteFileBytes(path, std::string(10 * 1024 * 1024 + 1, 'x'));
    Write({ConfigurationA()}, {ImageA()}, GoldenOptions());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(DataFile("one_configuration.hwg+")));
}

// Header counts that claim more entries than the image holds still give every
// byte of the image once, so the block reads back as 128 bytes.
TEST_F(HwgFile, EntryLinesStopAtTheEndOfTheImage)
{
    // Sized for the largest counts: 4 header bytes, 31 field entries of 4, 31 separator
    // definitions of 2 and 2 closing bytes, 192 in all. The file block holds 128, and header and
    // field entries already use them up (4 + 124), so the separator headings must be followed by
    // empty lines.
    std::vector<uint8_t> source(4 + 31 * 4 + 31 * 2 + 2, 0x00);
    source[0] = 0x14;
    source[1] = 0x40 | 31;
    source[2] = 0x20 | 31;
    source[3] = 0x10;
    ExtendedConfiguration const extended = ExtendedConfiguration::FromVector(source);
    std::vector<uint8_t> image = extended.ToVector();
    // The file holds the first 128 bytes, so the expected image is cut to the same length before
    // the comparison.
    image.resize(128);
    HwgFileParser::WriteConfigurationToHwgFile({ConfigurationA()}, {extended}, path, GoldenOptions(false));

    std::string const text = ReadFileBytes(path);
    size_t const begin = text.find("BEGIN sFldSepData\n");
    size_t const end = text.find("END sFldSepData\n");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::vector<uint8_t> written;
    // Ends just before the END line, so the last line in the block still has its line feed and the
    // search below finds one for each line.
    std::string const block = text.substr(begin, end - begin);
    size_t lineStart = 0;
    while (lineStart < block.size()) {
        size_t const lineEnd = block.find('\n', lineStart);
        std::string const line = block.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Skips what carries no bytes: blank lines, comment lines and the BEGIN line.
        if (line.empty() || line[0] == '/' || line.rfind("BEGIN", 0) == 0) {
            continue;
        }
        // A byte takes three characters, two digits and a period. In "14.41." the loop reads at 0
        // and 3 and stops at 6; the condition also accepts a last byte without its period.
        for (size_t i = 0; i + 1 < line.size(); i += 3) {
            written.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        }
    }
    EXPECT_EQ(written, image);
    EXPECT_NE(text.find("/ SepDefs[][2] = \n\n/ SepData[] = \n\nEND sFldSepData"), std::string::npos);
}

// ---------------------------------------------------------------- reader failures, one table

std::string const GoldenText = ReadFileBytes(DataFile("one_configuration.hwg+"));

// Cuts the text at the end marker, after which the reader makes no check. Edits to the result are
// therefore judged by the parser and not reported as tampering. A text without the marker comes
// back whole, since substr accepts npos as a length.
std::string WithoutCheckLines(std::string text)
{
    return text.substr(0, text.find("/--- iEndOfHwgFile"));
}

// Replaces the first occurrence. ASSERT_NE needs a function returning void, which is why Edited
// wraps this one to return the text; if nothing matches, the test is marked as failed and the text
// stays as it was.
void Swap(std::string& text, std::string const& from, std::string const& to)
{
    size_t const at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The content is a function, so the text is built while its test runs and an edit that finds
// nothing counts against that test.
struct ReaderCase {
    char const* name;
    std::function<std::string()> content;
    std::string error; // empty: the file reads as configuration A; "{path}" stands for the path
};

// Lets GoogleTest print a case by its name; the content function has no readable form of its own.
std::ostream& operator<<(std::ostream& out, ReaderCase const& c)
{
    return out << c.name;
}

// Works on its own copy, so the shared golden text stays intact and edits can be chained.
std::string Edited(std::string text, std::string const& from, std::string const& to)
{
    Swap(text, from, to);
    return text;
}

// An empty error means that the edit must make no difference to the result. The header case edits
// the text under its old check value and still expects the header message, which fixes the order:
// header first, check value second.
std::vector<ReaderCase> const ReaderCases = {
    {"golden", [] { return GoldenText; }, ""},
    {"flipped byte", [] { return Edited(GoldenText, "iIDBitCnt = 16", "iIDBitCnt = 17"); },
     "HWG file has been tampered: {path}"},
    {"flipped check digit", [] { return Edited(GoldenText, "= BB30A182", "= BB30A183"); },
     "HWG file has been tampered: {path}"},
    {"lower-case check value", [] { return Edited(GoldenText, "= BB30A182", "= bb30a182"); },
     "HWG file has been tampered: {path}"},
    {"check line without blanks", [] { return Edited(GoldenText, "iEndOfHwgFile = ", "iEndOfHwgFile="); },
     "Invalid CRC line format in HWG file: iEndOfHwgFile=BB30A182"},
    {"check line with blanks around the value",
     [] { return Edited(GoldenText, "= BB30A182", "=  BB30A182 "); }, ""},
    {"end marker without check line", [] { return WithoutCheckLines(GoldenText) + "/--- iEndOfHwgFile\n"; },
     "Failed to read CRC line from HWG file"},
    {"no end marker, so no check", [] { return WithoutCheckLines(GoldenText); }, ""},
    {"no end marker, a stale check line is ignored",
     [] { return Edited(GoldenText, "/--- iEndOfHwgFile\n", ""); }, ""},
    // An end marker line with a blank after the marker is left out of the covered text.
    {"end marker with a blank after it, check over the lines before it",
     [] {
         std::string const body = WithoutCheckLines(GoldenText);
         return body + "/--- iEndOfHwgFile \n" + "iEndOfHwgFile = " + CalculateCrc32Hex(Bytes(body));
     },
     ""},
    {"end marker with a blank after it, check over it as well",
     [] {
         // Counterpart of the case above: with the blank after the marker, a check value that
         // covers the marker line as well must not match.
         std::string const covered = WithoutCheckLines(GoldenText) + "/--- iEndOfHwgFile \n";
         return covered + "iEndOfHwgFile = " + CalculateCrc32Hex(Bytes(covered));
     },
     "HWG file has been tampered: {path}"},
    {"line feeds with carriage returns, check computed over them",
     [] {
         // The check runs over the raw bytes. Each line feed gains a carriage return, the one
         // after the end marker included, and the value is computed over that text; a reader that
         // dropped the carriage returns first would get another value.
         std::string crlf;
         for (char c : WithoutCheckLines(GoldenText) + "/--- iEndOfHwgFile\n") {
             if (c == '\n') {
                 crlf += '\r';
             }
             crlf += c;
         }
         return crlf + "iEndOfHwgFile = " + CalculateCrc32Hex(Bytes(crlf));
     },
     ""},
    {"header with blanks", [] { return "  " + Edited(WithoutCheckLines(GoldenText), "---\nLibrary", "--- \t\r\nLibrary"); }, ""},
    {"other header",
     [] { return Edited(GoldenText, "Template File ---", "Template file ---"); }, "Invalid HWG file header: {path}"},
    {"empty file", [] { return std::string(); }, "Invalid HWG file header: {path}"},
    {"property out of order",
     [] {
         // Properties are looked up in a fixed order, moving forward through the text. The search
         // for bStripFac passes over bSndFac, which is then no longer ahead, so the later of the
         // two is the one reported.
         return Edited(WithoutCheckLines(GoldenText), "bStripFac = 1     / Strip the FAC from the ID (not discarded)\n"
                                                      "bSndFac = 1     / Send the FAC (if stripped from data)\n",
                       "bSndFac = 1     / Send the FAC (if stripped from data)\n"
                       "bStripFac = 1     / Strip the FAC from the ID (not discarded)\n");
     },
     "Missing property bSndFac in HWG file"},
    {"indented property", [] { return Edited(WithoutCheckLines(GoldenText), "\nbSndFac", "\n bSndFac"); },
     "Missing property bSndFac in HWG file"},
    {"value after a colon, a bare equals sign or a tab",
     [] {
         // Uses a different delimiter on each of three properties, so one case covers them. A
         // blank alone does not count as a delimiter, as the next case shows.
         std::string text = Edited(WithoutCheckLines(GoldenText), "bFixLenDsp = 1", "bFixLenDsp: 1");
         text = Edited(text, "bStripFac = 1", "bStripFac=1");
         return Edited(text, "bSndFac = 1", "bSndFac\t1");
     },
     ""},
    {"value after a blank only",
     [] { return Edited(WithoutCheckLines(GoldenText), "bFixLenDsp = 1", "bFixLenDsp 1"); },
     "Invalid property line format in HWG file: bFixLenDsp 1     / Send as fixed length with leading zeros as "
     "needed"},
    {"value refused by the record",
     [] { return Edited(WithoutCheckLines(GoldenText), "iIDHoldTO = 1000", "iIDHoldTO = 1010"); },
     "DataHoldTimeMs must be a multiple of 50 milliseconds"},
    {"127 block bytes", [] { return Edited(WithoutCheckLines(GoldenText), "01.1A.\n", "01.\n"); },
     "Invalid extended configuration data size in HWG file: expected 128 bytes, got 127 bytes"},
    {"129 block bytes", [] { return Edited(WithoutCheckLines(GoldenText), "01.1A.\n", "01.1A.00.\n"); },
     "Invalid extended configuration data size in HWG file: expected 128 bytes, got 129 bytes"},
    {"commas between block bytes",
     [] { return Edited(WithoutCheckLines(GoldenText), "14.41.21.10", "14,41,21,10"); },
     "Invalid integer string: \"14,41,21,10\""},
    {"two periods in a row", [] { return Edited(WithoutCheckLines(GoldenText), "CA.42", "CA..42"); },
     "Invalid integer string: \"\""},
    {"an earlier block is replaced by the later one",
     [] {
         // A complete block of its own: 4 + 15 * 8 + 4 = 128 bytes, the same as EmptyImage. It is
         // placed ahead of the real one, and the result must still be ImageA, so the bytes of two
         // blocks are neither joined nor is the first one kept.
         std::string block = "BEGIN sFldSepData\n14.40.20.10\n";
         for (int line = 0; line < 15; ++line) {
             block += "FF.FF.FF.FF.FF.FF.FF.FF\n";
         }
         block += "FF.FF.00.00.\nEND sFldSepData\n";
         return Edited(WithoutCheckLines(GoldenText), "/ tsCfgFlags\n", block + "/ tsCfgFlags\n");
     },
     ""},
    {"block without END line",
     [] { return Edited(WithoutCheckLines(GoldenText), "END sFldSepData\n", ""); }, ""},
    {"block line with blanks",
     [] { return Edited(WithoutCheckLines(GoldenText), "CA.42.08.1A", "  CA.42.08.1A\t"); }, ""},
};

class HwgFileReader : public ::testing::TestWithParam<ReaderCase> {};

// A case without an error must give exactly one configuration, equal to A with ImageA. Any other
// must throw with the whole message matching, so a refusal for a different reason does not pass.
TEST_P(HwgFileReader, ReadsOrRefuses)
{
    ReaderCase const& c = GetParam();
    TempDirectory dir;
    std::string const path = dir.File("in.hwg+");
    WriteFileBytes(path, c.content());
    if (c.error.empty()) {
        auto const pairs = HwgFileParser::ReadConfigurationFromHwgFile(path);
        ASSERT_EQ(pairs.size(), 1U);
        ExpectSameConfiguration(pairs[0].first, ConfigurationA());
        EXPECT_EQ(pairs[0].second.ToVector(), ImageA());
        return;
    }
    std::string expected = c.error;
    // The temporary path is not known when the table is built, so it is filled in here; 6 is the
    // length of "{path}". One occurrence is replaced, which suits the messages in the table.
    if (size_t const at = expected.find("{path}"); at != std::string::npos) {
        expected.replace(at, 6, path);
    }
    try {
        HwgFileParser::ReadConfigurationFromHwgFile(path);
        FAIL() << "the file was accepted";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HwgFileReader, ::testing::ValuesIn(ReaderCases),
                         [](::testing::TestParamInfo<ReaderCase> const& info) {
                             // Test names may hold letters, digits and underscores, so "flipped
                             // byte" becomes "flipped_byte". Two case names that differ just in
                             // punctuation would collide.
                             std::string name;
                             for (char const* p = info.param.name; *p != '\0'; ++p) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can have.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(HwgFileReaderLimits, SizeLimitFifoAndMissingFile)
{
    TempDirectory dir;
    std::string const path = dir.File("big.hwg+");
    std::string text = WithoutCheckLines(GoldenText);
    // The padding line consists of a slash, the filler and a line feed, so the filler is the
    // remaining space less 2.
    size_t const limit = 10 * 1024 * 1024;
    // One long comment line pads the file to exactly the limit.
    text += "/" + std::string(limit - text.size() - 2, 'p') + "\n";
    ASSERT_EQ(text.size(), limit);
    WriteFileBytes(path, text);
    EXPECT_EQ(HwgFileParser::ReadConfigurationFromHwgFile(path).size(), 1U);

    // One more byte crosses the limit, so the limit itself is still accepted and the next size is
    // refused.
    WriteFileBytes(path, text + "\n");
    try {
        HwgFileParser::ReadConfigurationFromHwgFile(path);
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "File size is too large to be a valid HWG file: " + path);
        EXPECT_EQ(e.GetFunction(), "validateFileSize");
    }

    std::string const fifo = dir.File("fifo.hwg+");
    // A plain open of a FIFO for reading waits until something opens it for writing, which does
    // not happen here. The reader has to recognise the file type without getting stuck.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        HwgFileParser::ReadConfigurationFromHwgFile(fifo);
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Not a regular file, cannot be a valid HWG file: " + fifo);
    }

    try {
        // A missing file gets the message about opening, not the one about size or file type.
        HwgFileParser::ReadConfigurationFromHwgFile(dir.File("missing.hwg+"));
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to open HWG file: " + dir.File("missing.hwg+"));
    }
}

TEST(HwgFileReaderMulti, PropertyRightAfterTheSeparatorIsLost)
{
    TempDirectory dir;
    std::string const path = dir.File("multi.hwg+");
    // Without the check lines, the edits below are judged by the parser instead of being reported
    // as tampering.
    std::string text = WithoutCheckLines(ReadFileBytes(DataFile("three_configurations.hwg+")));
    // The line after "##NEXTCONFIG##" is consumed by the separator.
    size_t const at = text.find("##NEXTCONFIG##\n\n");
    ASSERT_NE(at, std::string::npos);
    std::string broken = text;
    // Removes the separator line with its blank line (14 + 2 = 16 characters) and the comment line
    // after it, then puts the separator back with a single line feed. The AZERTYShiftlock property
    // now directly follows the separator and is swallowed with it, where normally the blank line
    // would be.
    broken.replace(at, 16 + std::string("/ AZERTYShiftLock\n").size(), "##NEXTCONFIG##\n");
    WriteFileBytes(path, broken);
    try {
        HwgFileParser::ReadConfigurationFromHwgFile(path);
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Missing property AZERTYShiftlock in HWG file");
    }

    // A configuration of a multi-configuration file must hold its card type.
    std::string missingCardType = text;
    // Matches the second configuration, the default one with card type 0; the first has 2 and the
    // third 65535.
    Swap(missingCardType, "CardType: 0 / Card type code\n", "");
    WriteFileBytes(path, missingCardType);
    try {
        HwgFileParser::ReadConfigurationFromHwgFile(path);
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Missing property CardType in HWG file");
    }
}

} // namespace
