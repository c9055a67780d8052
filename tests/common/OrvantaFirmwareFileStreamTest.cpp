/*
 * Runs OrvantaFirmwareFileStream against small files written to a temporary directory made for
 * each test. Open() takes an optional type line such as "M1", then ReadNextRecord() turns one line
 * of hex pairs into bytes per call until IsEndReached() is true. The tests fix how blank lines, a
 * missing last line feed, carriage returns, malformed digits, an absent file and a failing read
 * are told apart. The last test runs the external objcopy program to produce its input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "OrvantaException.h"
#include "common/OrvantaFirmwareFileStream.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

class FirmwareFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora-fw-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(std::string const& content)
    {
        fs::path const path = dir_ / "image.hex";
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the path is returned. Binary mode keeps the line endings exactly as the test
        // gives them.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Every record up to and including the read that sets the end flag.
    static std::vector<Bytes> ReadAll(OrvantaFirmwareFileStream& stream)
    {
        std::vector<Bytes> records;
        // The flag is tested before a read, so the read that sets it still adds its empty record.
        // The guard turns a stream that never ends into a failed comparison instead of a hang.
        for (int guard = 0; guard < 1000 && !stream.IsEndReached(); ++guard) {
            records.push_back(stream.ReadNextRecord());
        }
        return records;
    }

    fs::path dir_;
};

TEST_F(FirmwareFile, FileTypeLineIsConsumed)
{
    OrvantaFirmwareFileStream stream(Write("M1\n:020000040000FA\n"));
    stream.Open();
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetFileType(), 1u);
    // The colon is dropped, but count, address, type and checksum all stay in the record: 02, 00
    // 00, 04, 00 00, FA.
    EXPECT_EQ(stream.ReadNextRecord(), (Bytes{0x02, 0x00, 0x00, 0x04, 0x00, 0x00, 0xFA}));
}

TEST_F(FirmwareFile, RecordsThenEmptyReadsAndTheEndFlag)
{
    // After the last line one empty read finds nothing, the next sets the flag.
    OrvantaFirmwareFileStream stream(Write(":AB\n\n:CD\n"));
    stream.Open();
    // Without a type line the type is 0, and the line that was looked at for it must still come
    // back as the first record.
    EXPECT_EQ(stream.GetFileType(), 0u);
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{0xAB});
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{});
    EXPECT_FALSE(stream.IsEndReached()) << "an empty line in the middle is an empty record";
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{0xCD});
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{});
    EXPECT_FALSE(stream.IsEndReached());
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{});
    EXPECT_TRUE(stream.IsEndReached());
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{});
    EXPECT_TRUE(stream.IsEndReached());
}

TEST_F(FirmwareFile, LastLineWithoutLineFeedIsARecord)
{
    OrvantaFirmwareFileStream stream(Write(":0102\n:0304"));
    stream.Open();
    // With no final line feed a single empty read sets the flag; a file that ends in one needs
    // two, as the table below shows.
    EXPECT_EQ(ReadAll(stream), (std::vector<Bytes>{{0x01, 0x02}, {0x03, 0x04}, {}}));
}

struct LineCase {
    char const* label;
    char const* content;
    std::vector<Bytes> records; // up to the read that sets the end flag
};

void PrintTo(LineCase const& c, std::ostream* os) { *os << c.label; }

// Joins the temporary directory of the fixture with the parameter, so a case needs nothing but its
// file content.
class RecordForms : public FirmwareFile, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RecordForms, DecodeToTheSameBytes)
{
    OrvantaFirmwareFileStream stream(Write(GetParam().content));
    stream.Open();
    EXPECT_EQ(ReadAll(stream), GetParam().records);
}

// Trailing empty records are part of the expectation: two after a final line feed, one for an
// empty file, where the very first read sets the flag.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordForms,
    ::testing::Values(LineCase{"ColonBeforeEveryPair", ":AB:CD\n", {{0xAB, 0xCD}, {}, {}}},
                      LineCase{"NoColon", "ABCD\n", {{0xAB, 0xCD}, {}, {}}},
                      LineCase{"LowerCase", ":abcd\n", {{0xAB, 0xCD}, {}, {}}},
                      LineCase{"CarriageReturns", ":0102\r\n:0304\r\n", {{0x01, 0x02}, {0x03, 0x04}, {}, {}}},
                      LineCase{"FirstLineWithoutTypeIsARecord", "0A\n", {{0x0A}, {}, {}}},
                      LineCase{"EmptyFile", "", {{}}}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(FirmwareFile, LinesThatAreNotDigitPairsAreRefused)
{
    // An odd digit, a stray character or a lone "M" would otherwise become a
    // wrong byte in the image.
    for (char const* line : {":ABC", ":0G", ": AB", "MX", "M", ":AB:", "+1"}) {
        // ": AB" and "+1" are in the list because strtol-style parsing skips blanks and accepts a
        // sign, and so would take them for numbers.
        OrvantaFirmwareFileStream stream(Write(std::string(line) + "\n"));
        // Open() stands outside the try block: "M" and "MX" have no digit after the letter, so
        // they are left as records and refused by the read.
        stream.Open();
        try {
            stream.ReadNextRecord();
            FAIL() << "accepted " << line;
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), "Invalid firmware record on line 1: expected pairs of hexadecimal digits")
                << line;
            EXPECT_EQ(e.GetFile(), "OrvantaFirmwareFileStream");
            EXPECT_EQ(e.GetFunction(), "ReadNextRecord");
        }
    }
}

TEST_F(FirmwareFile, LineNumberCountsTheTypeLine)
{
    OrvantaFirmwareFileStream stream(Write("M2\n:00\n:0Z\n"));
    stream.Open();
    EXPECT_EQ(stream.GetFileType(), 2u);
    EXPECT_EQ(stream.ReadNextRecord(), Bytes{0x00});
    try {
        stream.ReadNextRecord();
        FAIL();
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Invalid firmware record on line 3: expected pairs of hexadecimal digits");
    }
}

TEST_F(FirmwareFile, UnknownFileTypeDigitIsRefused)
{
    struct Case {
        char const* content;
        char const* message;
    };
    for (Case const c : {Case{"M7 extra\n:00\n", "Invalid firmware file type: M7 extra"},
                         Case{"M9\r\n:00\r\n", "Invalid firmware file type: M9"}}) {
        OrvantaFirmwareFileStream stream(Write(c.content));
        try {
            stream.Open();
            ADD_FAILURE() << c.message;
        } catch (OrvantaException const& e) {
            // The message repeats the rest of the line, as in "M7 extra", but without the carriage
            // return that ends "M9".
            EXPECT_EQ(e.GetMessage(), c.message);
        }
        // The type is refused after the file has been opened, and the throw does not close it.
        EXPECT_TRUE(stream.IsOpen());
    }
}

TEST_F(FirmwareFile, FileTypeLineWithCarriageReturnIsConsumed)
{
    OrvantaFirmwareFileStream stream(Write("M2\r\n:0102\r\n"));
    stream.Open();
    EXPECT_EQ(stream.GetFileType(), 2u);
    EXPECT_EQ(stream.ReadNextRecord(), (Bytes{0x01, 0x02}));
}

TEST_F(FirmwareFile, MissingFileStaysClosed)
{
    OrvantaFirmwareFileStream stream((dir_ / "absent.hex").string());
    // An absent file is reported through IsOpen(), so a caller has to check it; the first error
    // comes from the read.
    EXPECT_NO_THROW(stream.Open());
    EXPECT_FALSE(stream.IsOpen());
    try {
        stream.ReadNextRecord();
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "File is not open");
    }
}

TEST_F(FirmwareFile, ReadErrorIsReportedNotTakenForAnEmptyRecord)
{
    // A directory opens but every read fails without reaching an end.
    OrvantaFirmwareFileStream stream(dir_.string());
    stream.Open();
    ASSERT_TRUE(stream.IsOpen());
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            stream.ReadNextRecord();
            // A record from any attempt fails the test, so the first read has to throw. Going on
            // afterwards shows whether a later read would have reported the error.
            ADD_FAILURE() << "read " << attempt << " gave a record";
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), "Failed to read firmware file: " + dir_.string());
            EXPECT_EQ(e.GetFunction(), "ReadNextRecord");
            return;
        }
    }
}

TEST_F(FirmwareFile, ObjcopyOutputReadsBackAsTheImage)
{
    Bytes image(100);
    for (size_t i = 0; i < image.size(); ++i) {
        // Since 7 is odd, these 100 values are all different modulo 256 (3, 10, 17 and so on), so
        // a lost or swapped byte shows.
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    fs::path const bin = dir_ / "image.bin";
    fs::path const hex = dir_ / "image.hex";
    std::ofstream(bin, std::ios::binary).write(reinterpret_cast<char const*>(image.data()),
                                               static_cast<std::streamsize>(image.size()));
    std::string const command = "objcopy -I binary -O ihex " + bin.string() + " " + hex.string();
    // A machine without objcopy fails here; the test is not skipped.
    ASSERT_EQ(std::system(command.c_str()), 0);

    OrvantaFirmwareFileStream stream(hex.string());
    stream.Open();
    Bytes data;
    for (auto const& record : ReadAll(stream)) {
        // Byte 3 is the record type, and 0 marks data. The size check keeps the empty reads at the
        // end from being indexed.
        if (record.size() >= 5 && record[3] == 0x00) {
            // Skips the four header bytes and the checksum: a record of 21 bytes gives 16 bytes of
            // image.
            data.insert(data.end(), record.begin() + 4, record.end() - 1);
        }
    }
    EXPECT_EQ(data, image);
}

} // namespace
