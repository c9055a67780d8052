/*
 * Checks the switch into bootloader mode, the parsing of bootloader replies and the sending of
 * firmware from hex files and raw streams. Tests queue replies on a scripted transport, give the
 * command a recording delay, run Execute, then compare the bytes sent, the calls made and the
 * waits recorded. A hex line becomes bytes, cut into three chunks of at most seven, and each goes
 * out behind its count byte. The reply to a chunk sets the next pause and decides whether sending
 * goes on, stops with an exception or continues without reading replies. Replies must be queued
 * before Execute, which consumes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordingTimeDelay.h"
#include "ScriptedTransport.h"
#include "TransferTestSupport.h"
#include "commands/BootloaderResponse.h"
#include "commands/EnableBootloaderModeWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "commands/UpgradeFirmwareWithFeatureReportProtocol.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using VelProtocol::BootloaderResponse;
using VelProtocol::EnableBootloaderModeWithFeatureReportProtocol;
using VelProtocol::ProtocolException;
using VelProtocol::UpgradeFirmwareWithFeatureReportProtocol;
using VelTestSupport::CatchProtocol;
using VelTestSupport::ScriptedTransport;

namespace {

// Eight bytes starting with 0x01 pass the length and first-byte checks of BootloaderResponse, and
// '.' is a return code that lets the upgrade go on. The default delay class '>' parses to 2 ms,
// which is why the expected waits below are full of twos.
Bytes Accepted(uint8_t delayClass = '>')
{
    return {0x01, '.', delayClass, 0x00, 0x00, 0x00, 0x00, 0x00};
}

TEST(BootloaderModeTest, SendsTheModuleAndReadsTheReplyThreeSecondsLater)
{
    ScriptedTransport transport;
    transport.QueueReply({0x01, 0x2E, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Starts out null and is filled in by MakeRecordingDelay, so it can be dereferenced only after
    // the command has been built.
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits;
    EnableBootloaderModeWithFeatureReportProtocol command(VelProtocol::BootloaderModule::Module1,
                                                          VelTestSupport::MakeRecordingDelay(waits));
    command.Execute(transport);
    EXPECT_EQ(transport.TransmittedData(), (std::vector<Bytes>{{0xF0, 0x01, 0, 0, 0, 0, 0, 0}}));
    // One transmit and one receive: the command sends a single request and reads a single reply.
    EXPECT_EQ(transport.Calls().size(), 2u);
    EXPECT_EQ(waits->Waits(), (std::vector<int>{3000})) << "the wait comes between request and reply";
    // The result is the third byte of the reply, 0x07 here.
    EXPECT_EQ(command.ParseResult(), 7);
}

TEST(BootloaderModeTest, RefusesMissingAndForeignReplies)
{
    // The line is the number that the exception itself reports. It is compared exactly, so a
    // change to the reported number fails the case even when the message stays the same.
    struct Case {
        std::vector<Bytes> replies;
        char const* message;
        int line;
    };
    // The first two replies have the full eight bytes but break a fixed position: a nonzero last
    // byte, then a first byte other than 0x01. A reply of seven bytes or none is reported as no
    // response at all, with a different message.
    std::vector<Case> const cases{
        {{{0x01, 0x2E, 0x07, 0, 0, 0, 0, 0x01}}, "Invalid response packet received for EnableBootloaderMode command.", 61},
        {{{0x02, 0x2E, 0x07, 0, 0, 0, 0, 0}}, "Invalid response packet received for EnableBootloaderMode command.", 61},
        {{{0x01, 0x2E, 0x07, 0, 0, 0, 0}},
         "Result parsing of EnableBootloaderMode failed because the command did not receive a response from the reader.",
         55},
        {{{}},
         "Result parsing of EnableBootloaderMode failed because the command did not receive a response from the reader.",
         55},
    };
    for (auto const& c : cases) {
        ScriptedTransport transport;
        transport.QueueReplies(c.replies);
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits;
        EnableBootloaderModeWithFeatureReportProtocol command(VelProtocol::BootloaderModule::Module0,
                                                              VelTestSupport::MakeRecordingDelay(waits));
        // Execute stands outside CatchProtocol because a bad reply must not fail here; it is
        // judged when ParseResult is called.
        command.Execute(transport);
        auto const e = CatchProtocol([&] { command.ParseResult(); });
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetFunction(), "ParseResult");
    }
}

// For an accepted reply the code and delay are compared and the line is ignored; for a refused one
// the error and line are compared, and the code and delay are left at zero.
struct ResponseCase {
    Bytes reply;
    uint8_t code;
    uint16_t delay;
    char const* error; // nullptr when the reply is accepted
    int line;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints a
// parameter, so it must stay in the same namespace as ResponseCase.
void PrintTo(ResponseCase const& c, std::ostream* os)
{
    // The reply bytes name the case: each one is a different reply.
    if (c.reply.empty()) {
        *os << "no bytes";
    }
    char const* separator = "";
    for (uint8_t const byte : c.reply) {
        // The high four bits pick the first digit and the low four the second: 0x2E gives
        // digits[2] and digits[14], printed as 2E. Streaming a uint8_t directly would print a
        // character instead.
        static char const digits[] = "0123456789ABCDEF";
        *os << separator << digits[byte >> 4] << digits[byte & 0x0F];
        separator = " ";
    }
}

class BootloaderReplies : public ::testing::TestWithParam<ResponseCase> {};

// The constructor does the parsing, so a refused reply throws while the object is being built and
// no half-parsed response exists to query.
TEST_P(BootloaderReplies, ParseOrRefuse)
{
    ResponseCase const& c = GetParam();
    if (c.error == nullptr) {
        BootloaderResponse const response(c.reply);
        EXPECT_EQ(response.GetReturnCode(), c.code);
        EXPECT_EQ(response.GetDelayMilliseconds(), c.delay);
        return;
    }
    auto const e = CatchProtocol([&] { BootloaderResponse{c.reply}; });
    EXPECT_EQ(e.GetMessage(), c.error);
    EXPECT_EQ(e.GetFile(), "BootloaderResponse");
    EXPECT_EQ(e.GetFunction(), "BootloaderResponse");
    EXPECT_EQ(e.GetLine(), c.line);
}

// Class 'W' takes the delay from the two bytes after it, low byte first: 0x10, 0x27 is 0x2710, or
// 10000 ms, and 0xFF, 0xFF reaches the 16-bit limit of 65535. The classes 0x00 and ';' give 80 ms
// and '>' gives 2 ms. Error texts show the offending byte in decimal, so 'A' appears as 65 and 'X'
// as 88.
INSTANTIATE_TEST_SUITE_P(
    Replies, BootloaderReplies,
    ::testing::Values(
        ResponseCase{{0x01, '.', 'W', 0x10, 0x27, 0, 0, 0}, '.', 10000, nullptr, 0},
        ResponseCase{{0x01, '.', 0x00, 0, 0, 0, 0, 0}, '.', 80, nullptr, 0},
        ResponseCase{{0x01, '.', ';', 0, 0, 0, 0, 0}, '.', 80, nullptr, 0},
        ResponseCase{{0x01, 'E', '>', 0, 0, 0, 0, 0}, 'E', 2, nullptr, 0},
        ResponseCase{{0x01, '2', '>', 0, 0, 0, 0, 0}, '2', 2, nullptr, 0},
        ResponseCase{{0x01, '4', 'W', 0xFF, 0xFF, 0, 0, 0}, '4', 65535, nullptr, 0},
        ResponseCase{{0x01, '.', 'A', 0, 0, 0, 0, 0}, 0, 0,
                     "Invalid delay class when parsing bootloader response '65'", 49},
        ResponseCase{{0x02, '.', '>', 0, 0, 0, 0, 0}, 0, 0, "Bootloader response must start with 0x01. Got 2", 32},
        ResponseCase{{0x01, '.', '>', 0, 0, 0, 0}, 0, 0, "Bootloader response must be 8 bytes long. Got 7", 27},
        ResponseCase{{}, 0, 0, "Bootloader response must be 8 bytes long. Got 0", 27},
        ResponseCase{{0x01, 'X', '>', 0, 0, 0, 0, 0}, 0, 0, "Invalid return code 88", 42}));

// Gives each test its own temporary directory, transport and wait record, so files and queued
// replies don't leak from one test into the next.
class FirmwareUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array, and dir_
        // can be set only after the call has succeeded.
        char pattern[] = "/tmp/velmora-upgrade-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string WriteFile(std::string const& name, std::string const& content)
    {
        fs::path const path = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Binary mode keeps the line ends as given, and a
        // second call with the same name replaces the content.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Intel HEX lines for `image`, made by objcopy, optionally after a file-type line.
    std::string MakeHexFile(Bytes const& image, std::string const& typeLine)
    {
        fs::path const bin = dir_ / "image.bin";
        fs::path const hex = dir_ / "objcopy.hex";
        // Written through a temporary stream so that the file is closed, and its bytes are on
        // hand, before objcopy opens it in the command below.
        std::ofstream(bin, std::ios::binary)
            .write(reinterpret_cast<char const*>(image.data()), static_cast<std::streamsize>(image.size()));
        std::string const command = "objcopy -I binary -O ihex " + bin.string() + " " + hex.string();
        // Needs objcopy on the search path. A failure is recorded but does not stop the helper, so
        // later checks in the calling test may fail as well.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(hex, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return WriteFile("firmware.hex", typeLine + text.str());
    }

    // Hands the delay to the command and keeps its record in waits_, which the test reads once
    // Execute has returned.
    std::unique_ptr<VelCommon::TimeDelay> Delay() { return VelTestSupport::MakeRecordingDelay(waits_); }

    // Queues an accepted reply for every phrase of a file of `records` lines:
    // three chunks per line, three for the empty read after the last line,
    // and the first chunk of the read that finds the end.
    void QueueAcceptedChunks(size_t records)
    {
        // With two records this makes 3 * (2 + 1) + 1 = 10 replies.
        for (size_t i = 0; i < 3 * (records + 1) + 1; ++i) {
            transport_.QueueReply(Accepted());
        }
    }

    fs::path dir_;
    ScriptedTransport transport_;
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits_;
};

TEST_F(FirmwareUpgrade, RecordsGoOutAsThreeCountedChunks)
{
    // The first line decodes to 21 bytes: count, two address bytes, type, 16 data bytes and check
    // byte. That fills three chunks of seven exactly. The end record has 5 bytes, so its first
    // chunk holds them all and the other two are empty, sent as a lone zero count.
    std::string const path = WriteFile("two.hex", ":10010000214601360121470136007EFE09D2190140\n:00000001FF\n");
    QueueAcceptedChunks(2);
    UpgradeFirmwareWithFeatureReportProtocol command(path, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[0], (Bytes{0x07, 0x10, 0x01, 0x00, 0x00, 0x21, 0x46, 0x01}));
    EXPECT_EQ(sent[1], (Bytes{0x07, 0x36, 0x01, 0x21, 0x47, 0x01, 0x36, 0x00}));
    EXPECT_EQ(sent[2], (Bytes{0x07, 0x7E, 0xFE, 0x09, 0xD2, 0x19, 0x01, 0x40}));
    EXPECT_EQ(sent[3], (Bytes{0x05, 0x00, 0x00, 0x00, 0x01, 0xFF}));
    EXPECT_EQ(sent[4], Bytes{0x00});
    EXPECT_EQ(sent[5], Bytes{0x00});
    for (size_t i = 6; i < 10; ++i) {
        EXPECT_EQ(sent[i], Bytes{0x00}) << "the reads after the last line give empty records";
    }
    for (auto const& p : transport_.Transmitted()) {
        EXPECT_EQ(p.reportType, 3);
    }
    // 2 ms before every reply and the 2 ms the bootloader asked for after it.
    EXPECT_EQ(waits_->Waits(), std::vector<int>(20, 2));
    EXPECT_EQ(transport_.PendingReplies(), 0u);
}

TEST_F(FirmwareUpgrade, PhraseOperationsWorkWithoutExecute)
{
    // A full record of 16 data bytes, then the end record.
    std::string const path = WriteFile("phrases.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF");
    UpgradeFirmwareWithFeatureReportProtocol command(path, Delay());
    std::vector<Bytes> phrases;
    // The limit of 20 keeps the loop finite should HasCommandPhrase stay true; the comparison
    // below would then fail instead of the test hanging.
    while (command.HasCommandPhrase() && phrases.size() < 20) {
        phrases.push_back(command.NextCommandPhrase());
        ASSERT_TRUE(command.ExpectsResponsePhrase());
        // The reply is handed back before the next HasCommandPhrase call, in the order Execute
        // would follow, because that call acts on the last answer.
        command.AddResponsePhrase(Accepted());
    }
    EXPECT_EQ(phrases, (std::vector<Bytes>{{0x07, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02},
                                           {0x07, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
                                           {0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x78},
                                           {0x05, 0x00, 0x00, 0x00, 0x01, 0xFF},
                                           {0x00},
                                           {0x00},
                                           {0x00}}));
}

TEST_F(FirmwareUpgrade, ObjcopyFileWithAndWithoutTypeLine)
{
    Bytes image(40);
    for (size_t i = 0; i < image.size(); ++i) {
        // The cast wraps values above 255: index 19 gives 248 and index 20 gives 261, stored as 5.
        // Neighbouring bytes differ, so a lost or swapped chunk shows up in the comparison.
        image[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    // Both rounds expect the same 16 phrases, which shows that a leading type line is skipped and
    // not sent as a record.
    for (std::string const typeLine : {"", "M1\n"}) {
        ScriptedTransport transport;
        std::string const path = MakeHexFile(image, typeLine);
        // objcopy: 16 + 16 + 8 data bytes, then the end record.
        for (int i = 0; i < 3 * 5 + 1; ++i) {
            transport.QueueReply(Accepted());
        }
        std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits;
        UpgradeFirmwareWithFeatureReportProtocol recorded(path, VelTestSupport::MakeRecordingDelay(waits));
        recorded.Execute(transport);
        auto const sent = transport.TransmittedData();
        ASSERT_EQ(sent.size(), 16u) << "type line '" << typeLine << "'";
        Bytes data;
        for (size_t record = 0; record < 3; ++record) {
            Bytes bytes;
            for (size_t chunk = 0; chunk < 3; ++chunk) {
                Bytes const& phrase = sent[3 * record + chunk];
                // The count byte covers what follows it and not itself, so an empty chunk is a
                // single zero and passes as 0 + 1 = 1.
                ASSERT_EQ(phrase[0] + 1u, phrase.size());
                bytes.insert(bytes.end(), phrase.begin() + 1, phrase.end());
            }
            ASSERT_GE(bytes.size(), 5u);
            // Drops the four leading bytes (count, two address bytes, type) and the check byte at
            // the end. The size check above keeps this range valid. A 21-byte record leaves 16
            // data bytes and the last one, 13 bytes long, leaves 8.
            data.insert(data.end(), bytes.begin() + 4, bytes.end() - 1);
        }
        EXPECT_EQ(data, image);
        // Three data records take indexes 0 to 8, so the end record starts at 9.
        EXPECT_EQ(sent[9], (Bytes{0x05, 0x00, 0x00, 0x00, 0x01, 0xFF}));
    }
}

// The codes '2' and '4' parse as valid replies; the upgrade fails afterwards, when
// HasCommandPhrase is asked for more. One transmitted phrase proves that nothing followed the bad
// answer.
TEST_F(FirmwareUpgrade, BootloaderAnswersDecideHowItGoesOn)
{
    std::string const hex = ":0100000001FE\n:0100010002FC\n";
    struct Case {
        char const* label;
        Bytes firstReply;
        char const* error; // thrown by the next phrase request
        int line;
    };
    std::vector<Case> const cases{
        {"CheckByte", {0x01, '2', '>', 0, 0, 0, 0, 0}, "Bad hex line check byte", 77},
        {"Segment", {0x01, '4', '>', 0, 0, 0, 0, 0}, "Bad hex line segment record", 79},
    };
    for (auto const& c : cases) {
        ScriptedTransport transport;
        transport.QueueReply(c.firstReply);
        UpgradeFirmwareWithFeatureReportProtocol command(WriteFile("a.hex", hex), Delay());
        auto const e = CatchProtocol([&] { command.Execute(transport); });
        EXPECT_EQ(e.GetMessage(), c.error) << c.label;
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetFunction(), "HasCommandPhrase");
        EXPECT_EQ(transport.Transmitted().size(), 1u) << c.label;
    }
}

TEST_F(FirmwareUpgrade, AfterAnErrorAnswerTheRestIsSentWithoutReplies)
{
    // 0x2C, 0x01 read low byte first is 0x012C, or 300.
    transport_.QueueReply({0x01, 'E', 'W', 0x2C, 0x01, 0, 0, 0}); // wait 300 ms
    UpgradeFirmwareWithFeatureReportProtocol command(WriteFile("a.hex", ":0100000001FE\n:0100010002FC\n"), Delay());
    command.Execute(transport_);
    EXPECT_EQ(transport_.Transmitted().size(), 10u) << "two records and an empty read, then the end";
    EXPECT_EQ(transport_.ReceiveLengths().size(), 1u);
    // One wait before the single reply and the one it asked for. The nine phrases after it add no
    // waits, as they read no replies.
    EXPECT_EQ(waits_->Waits(), (std::vector<int>{2, 300}));
}

TEST_F(FirmwareUpgrade, BadImagesAreRefusedBeforeTheReaderIsTouched)
{
    struct Case {
        char const* label;
        std::string content;
        std::string message;
    };
    // The first image declares 0x11 = 17 data bytes, and with the five other bytes that makes 22,
    // one over the limit. In the second, record 2 sums to 4 before its check byte, so FC would be
    // right and FD is refused. The last has 13 digits, leaving one without a partner.
    std::vector<Case> const cases{
        {"TooLong", ":11000000000102030405060708090A0B0C0D0E0F1077\n:00000001FF\n",
         "Firmware record 1 is 22 bytes long; a record holds at most 21 bytes"},
        {"BadCheckByte", ":0100000001FE\n:0100010002FD\n:00000001FF\n", "Firmware record 2 has a bad check byte"},
        {"NotHex", ":0100000001FE\n:01000100G2FC\n", "Invalid firmware record on line 2: expected pairs of hexadecimal digits"},
        {"OddDigits", ":0100000001FE0\n", "Invalid firmware record on line 1: expected pairs of hexadecimal digits"},
    };
    for (auto const& c : cases) {
        ScriptedTransport transport;
        UpgradeFirmwareWithFeatureReportProtocol command(WriteFile("bad.hex", c.content), Delay());
        try {
            command.Execute(transport);
            ADD_FAILURE() << c.label << " was accepted";
        } catch (OrvantaException const& e) {
            EXPECT_EQ(e.GetMessage(), c.message) << c.label;
        }
        EXPECT_TRUE(transport.Calls().empty()) << c.label << ": nothing may reach the reader";
    }
}

TEST_F(FirmwareUpgrade, MissingFileFailsBeforeSending)
{
    UpgradeFirmwareWithFeatureReportProtocol command((dir_ / "absent.hex").string(), Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Failed to open file for reading");
    EXPECT_EQ(e.GetLine(), 152);
    EXPECT_EQ(e.GetFunction(), "GetNextLineFromFile");
    EXPECT_TRUE(transport_.Calls().empty());
}

TEST_F(FirmwareUpgrade, UnreadableFileFailsBeforeSending)
{
    // A directory opens as a file but cannot be read.
    UpgradeFirmwareWithFeatureReportProtocol command(dir_.string(), Delay());
    try {
        command.Execute(transport_);
        ADD_FAILURE() << "a directory was flashed";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Failed to read firmware file: " + dir_.string());
    }
    EXPECT_TRUE(transport_.Calls().empty());
}

// Stream bytes are not parsed as hex. Each record holds up to seven of them, so it fits in its
// first chunk and the other two go out empty.
TEST_F(FirmwareUpgrade, StreamSourceSendsSevenRawBytesPerRecord)
{
    Bytes raw(15);
    for (size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<uint8_t>(0xF0 + i);
    }
    std::istringstream stream(std::string(raw.begin(), raw.end()));
    // Two full records at three chunks each, plus one chunk for the last byte: 2 * 3 + 1 = 7
    // replies for 15 bytes.
    for (int i = 0; i < 7; ++i) {
        transport_.QueueReply(Accepted());
    }
    UpgradeFirmwareWithFeatureReportProtocol command(&stream, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    // Records of 7, 7 and 1 bytes; the last read meets the end, so only its
    // first chunk (which holds all of it) goes out.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], (Bytes{0x07, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6}));
    EXPECT_EQ(sent[1], Bytes{0x00});
    EXPECT_EQ(sent[3], (Bytes{0x07, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD}));
    EXPECT_EQ(sent[6], (Bytes{0x01, 0xFE}));
}

TEST_F(FirmwareUpgrade, NullStreamIsAnUndefinedSource)
{
    // Construction accepts the null pointer and stays outside CatchProtocol; the error is expected
    // from Execute.
    UpgradeFirmwareWithFeatureReportProtocol command(static_cast<std::istream*>(nullptr), Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Input source is not defined");
    EXPECT_TRUE(transport_.Calls().empty());
}

// A stream buffer that gives `good` bytes and then fails like a broken device.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(size_t good)
        : left_(good)
    {
    }

protected:
    // Called when the get area is used up, and it offers one character at a time, so the failure
    // comes after exactly the chosen number of bytes.
    int_type underflow() override
    {
        if (left_ == 0) {
            // std::istream catches this and sets badbit instead of passing it on, unless its
            // exception mask asks for that. The command must therefore look at the stream state to
            // tell a failure from a normal end.
            throw std::ios_base::failure("read error");
        }
        current_ = static_cast<char>(0x40 + left_);
        // The get area points at the member current_, so the character stays valid after the
        // return, but the buffer must outlive the stream reading from it.
        setg(&current_, &current_, &current_ + 1);
        --left_;
        // to_int_type keeps a character value from being mistaken for the end-of-file marker.
        return traits_type::to_int_type(current_);
    }

private:
    size_t left_;
    char current_ = 0;
};

TEST_F(FirmwareUpgrade, StreamThatFailsBeforeItsEndStopsTheUpgrade)
{
    // Ten bytes fill one record of seven and break off three bytes into the second. Since no call
    // may reach the transport, the stream has to be read to its end before the first record is
    // sent.
    FailingBuffer buffer(10);
    std::istream stream(&buffer);
    UpgradeFirmwareWithFeatureReportProtocol command(&stream, Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Firmware input stream failed before reaching its end");
    EXPECT_TRUE(transport_.Calls().empty());
}

} // namespace
