// How the SerialBinary commands decode their replies: byte orders, bit
// positions, reversed analyzer data, texts and card data.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "SerialBinaryTestSupport.h"
#include "commands/GetActiveConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetBaudRateWithSerialBinaryProtocol.h"
#include "commands/GetBeeperVolumeWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerStatusWithSerialBinaryProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock1WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock2WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock4WithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock5WithSerialBinaryProtocol.h"
#include "commands/GetControlFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetESNWithSerialBinaryProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetInstalledHardwareWithSerialBinaryProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"
#include "commands/GetQueuedIdWithSerialBinaryProtocol.h"
#include "commands/GetRadioFirmwareVersionWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/GetSystemUptimeWithSerialBinaryProtocol.h"

namespace {

using namespace SerialBinaryTest;
using namespace VelProtocol;

using Decode = std::function<std::string(VelTestSupport::ScriptedTransport&)>;

// One row of the decode table. The queued replies are served to the command in order, and
// `expected` is compared with the text that `decode` returns, so a row checks both the decoded
// values and how they are rendered.
struct DecodeCase {
    std::string label;
    Decode decode;
    std::vector<Bytes> replies;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. With it, a failing row is reported by its label instead of a dump of the object's
// bytes.
void PrintTo(DecodeCase const& c, std::ostream* os) { *os << c.label; }

// Renders bytes as two-digit upper-case hex with single spaces between them and none at either
// end. A size of 0 gives an empty string, and code that joins several pieces has to add the space
// itself.
std::string Hex(uint8_t const* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += fmt::format(i == 0 ? "{:02X}" : " {:02X}", data[i]);
    }
    return text;
}

std::string Hex(Bytes const& bytes) { return Hex(bytes.data(), bytes.size()); }

/// Runs the command's exchange and check, then renders what GetResult gives
/// (or the failure a getter throws).
template <class C, class Render, class... A>
Decode Decoded(Render render, A... args)
{
    // The renderer and the constructor arguments are captured by copy because the returned
    // function is stored in the table and runs long after this call has ended. A new command is
    // built on each run, so no reply carries over from one run to another.
    return [=](VelTestSupport::ScriptedTransport& transport) -> std::string {
        C command(args...);
        // Execute and ValidateResponse stay outside the try block: an exception from either
        // escapes and fails the test, and cannot be mistaken for the getter failure that a row
        // expects.
        command.Execute(transport);
        command.ValidateResponse();
        try {
            return render(command);
        } catch (ProtocolException const& e) {
            // Turns a getter failure into comparable text. The part number row with a 10-byte
            // first reply expects "error GetResult:62 Expected 1-byte ACK...", so the function,
            // the line and the message all have to match.
            return fmt::format("error {}:{} {}", e.GetFunction(), e.GetLine(), e.GetMessage());
        }
    };
}

std::string RenderAnalyzer(std::vector<CardAnalyzerData> const& records)
{
    std::string text;
    for (CardAnalyzerData const& r : records) {
        // fmt::format takes its arguments by reference, and a reference cannot bind to a field of
        // a packed struct; the local copies work whatever the record's layout is.
        uint16_t const type = r.CardType;
        uint16_t const bits = r.BitCount;
        text += fmt::format("[{:04X} {} {}]", type, bits, Hex(r.Data, sizeof(r.Data)));
    }
    return text;
}

// Separate from Decoded because this constructor takes a vector sized to the card count along with
// the count. Each card is a header reply followed by as many 8-byte data replies as its bits need:
// 12 bits take two bytes and one reply, 255 bits take 32 bytes and four replies, 0 bits take none.
// The used bytes are expected in reverse order at the end of the 32-byte field, so AA BB with 12
// bits gives thirty zeros and then BB AA.
Decode Analyzer(int32_t count)
{
    return [=](VelTestSupport::ScriptedTransport& transport) {
        GetCardAnalyzerDataWithSerialBinaryProtocol command(count, std::vector<CardAnalyzerData>(count));
        command.Execute(transport);
        command.ValidateResponse();
        return RenderAnalyzer(command.GetResult());
    };
}

// Shows the bit count beside the full result, which the rows expect to be padded with zeros to 32
// bytes: eight data bytes are followed by Zeros(24).
auto const kCard = [](GetCardDataWithSerialBinaryProtocol const& c) {
    return fmt::format("{} bits {}", c.GetBitCount(), Hex(c.GetResult()));
};
// For commands whose result is already text. The rows using it pin different treatments of zero
// bytes: the ESN replies 41 42 00 43 drop the zero and keep "C", while the string reply 41 00 42
// 00 ends at the first zero and gives "A".
auto const kText = [](auto const& c) { return c.GetResult(); };

// The text has no leading or trailing space, so the rows put one between it and the neighbouring
// data.
std::string Zeros(size_t count) { return Hex(Bytes(count, 0x00)); }

// Builds an analyzer header reply. Bytes 1 and 2 are the card type, low byte first, so 22 11 is
// rendered as 1122; byte 3 is the bit count, which decides how many data replies a row must queue
// after it.
Bytes Header(uint8_t bits) { return {0x0C, 0x22, 0x11, bits, 0, 0, 0, 0, 0, 0x90, 0x00}; }

// Builds an 11-byte reply: the leading 0x0C, eight rising values and the two closing bytes.
// Because the values differ, a swapped, skipped or repeated byte shows in the result; DataReply(9)
// carries 09 to 10 hex and continues where DataReply(1) stopped.
Bytes DataReply(uint8_t first)
{
    Bytes reply{0x0C};
    for (uint8_t i = 0; i < 8; ++i) {
        reply.push_back(static_cast<uint8_t>(first + i));
    }
    reply.push_back(0x90);
    reply.push_back(0x00);
    return reply;
}

// Queued ID replies share the layout of analyzer data replies; the separate name keeps the rows of
// the two commands apart.
Bytes Queued(uint8_t first) { return DataReply(first); }

std::vector<DecodeCase> Cases()
{
    auto const small = GetCardDataSizeParameters::EightBytes;
    auto const large = GetCardDataSizeParameters::ThirtyTwoBytes;
    // A full 32-byte card: 0xFF in byte 2 is the bit count of 255, the data starts at byte 5, and
    // with the two status bytes the reply is 39 bytes long.
    Bytes largeCard{0x00, 0x00, 0xFF, 0x00, 0x00};
    for (uint8_t i = 1; i <= 32; ++i) {
        largeCard.push_back(i);
    }
    largeCard.push_back(0x90);
    largeCard.push_back(0x00);
    // The text "01 02 ... 20", expected wherever 32 rising bytes must come through in their
    // original order: the large card and the queued ID.
    std::string largeData;
    for (uint8_t i = 1; i <= 32; ++i) {
        largeData += fmt::format(i == 1 ? "{:02X}" : " {:02X}", i);
    }
    // The same 32 values from 20 down to 01, for the analyzer row that fills its whole field. The
    // unsigned counter stops at 0, so the loop ends without wrapping round.
    std::string reversed;
    for (uint8_t i = 32; i >= 1; --i) {
        reversed += fmt::format(i == 32 ? "{:02X}" : " {:02X}", i);
    }

    // Each row queues exactly the replies its command should read, since DecodesReply also fails
    // on leftovers. Filler values such as 0xFF and 0xEE sit in positions that must not reach the
    // result.
    return {
        {"Active configuration word is big-endian",
            Decoded<GetActiveConfigurationWithSerialBinaryProtocol>([](auto const& c) {
                // From the reply 09 01 02 04 FF 01 02 03, bytes 2 and 3 give 2 and 4, bytes 5 and
                // 6 give the word 0102 with the high byte first, and byte 7 gives 3. Byte 4 is
                // left out of the rendering.
                ActiveConfigurationInformation const r = c.GetResult();
                uint16_t const word = r.WordValue;
                return fmt::format("{} {} {:04X} {}", r.FirstValue, r.ConfigurationCount, word, r.LastValue);
            }),
            {{0x09, 0x01, 0x02, 0x04, 0xFF, 0x01, 0x02, 0x03, 0x90, 0x00}}, "2 4 0102 3"},
        {"LUID last four bytes reversed", Decoded<GetLuidWithSerialBinaryProtocol>([](auto const& c) {
             // Bytes 1 to 4 keep their order, while bytes 5 to 8 are turned round: 55 66 77 88
             // becomes 88 77 66 55.
             LuidResponseInformation const r = c.GetResult();
             return Hex(r.Luid, sizeof(r.Luid));
         }),
            {{0x05, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x90, 0x00}}, "11 22 33 44 88 77 66 55"},
        {"Uptime little-endian", Decoded<GetSystemUptimeWithSerialBinaryProtocol>([](auto const& c) {
             // The value starts at byte 2, after the two leading bytes, so 78 56 34 12 reads as
             // 12345678.
             return fmt::format("{:08X}", c.GetResult());
         }),
            {{0x09, 0x06, 0x78, 0x56, 0x34, 0x12, 0x90, 0x00}}, "12345678"},
        {"Analyzer status little-endian", Decoded<GetCardAnalyzerStatusWithSerialBinaryProtocol>([](auto const& c) {
             return fmt::format("{:04X}", c.GetResult());
         }),
            {{0x0C, 0x34, 0x12, 0x90, 0x00}}, "1234"},
        {"Supported cards end on a zero code", Decoded<GetSupportedCardsWithSerialBinaryProtocol>([](auto const& c) {
             // Three leading bytes are followed by eight data bytes, that is four codes with the
             // low byte first. Here 01 00 02 00 gives 0001 and 0002, and the zero code after them
             // ends the list without being returned. One reply is queued, so no second page may be
             // needed.
             std::string text;
             for (uint16_t const code : c.GetResult()) {
                 text += fmt::format("{:04X};", code);
             }
             return text;
         }),
            {{0x09, 0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00}}, "0001;0002;"},
        {"Supported cards end mark across two codes",
            Decoded<GetSupportedCardsWithSerialBinaryProtocol>([](auto const& c) {
                // The data is 01 00 00 01 03 00 04 00. The two adjacent zeros belong to different
                // codes, the high byte of 0001 and the low byte of 0100. The row expects all four
                // codes from a single page, so such a pair must not cut the list short.
                std::string text;
                for (uint16_t const code : c.GetResult()) {
                    text += fmt::format("{:04X};", code);
                }
                return text;
            }),
            {{0x09, 0x04, 0x00, 0x01, 0x00, 0x00, 0x01, 0x03, 0x00, 0x04, 0x00, 0x90, 0x00}}, "0001;0100;0003;0004;"},
        {"Supported cards over two pages", Decoded<GetSupportedCardsWithSerialBinaryProtocol>([](auto const& c) {
             // The first page holds four codes and no zero bytes, so a second page is read. It
             // adds 1234, and the zero code behind it ends the list; the codes of both pages
             // appear in reading order.
             std::string text;
             for (uint16_t const code : c.GetResult()) {
                 text += fmt::format("{:04X};", code);
             }
             return text;
         }),
            {{0x09, 0x04, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x90, 0x00},
                {0x09, 0x04, 0x01, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00}},
            "0201;0403;0605;0807;1234;"},
        {"Installed hardware bit positions", Decoded<GetInstalledHardwareWithSerialBinaryProtocol>([](auto const& c) {
             // Bits count from the lowest, and positions are printed from 1. Byte 6 is 0x81, which
             // gives supported 1 and 8; byte 7 is 0x02, which gives 10; byte 2 is 0x40, which
             // gives installed 7. The bytes between and after them are 0xFF, so reading a wrong
             // byte would add positions to the text.
             InstalledHardwareInformation const r = c.GetResult();
             std::string text = "supported";
             for (int i = 0; i < 10; ++i) {
                 text += r.Supported[i] ? fmt::format(" {}", i + 1) : "";
             }
             text += " installed";
             for (int i = 0; i < 8; ++i) {
                 text += r.Installed[i] ? fmt::format(" {}", i + 1) : "";
             }
             return text;
         }),
            {{0x09, 0x05, 0x40, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xFF, 0xFF, 0x90, 0x00}}, "supported 1 8 10 installed 7"},
        {"Analyzer data reversed, 12 bits", Analyzer(1),
            {Header(12), {0x0C, 0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x90, 0x00}},
            "[1122 12 " + Zeros(30) + " BB AA]"},
        {"Analyzer data 255 bits over four replies", Analyzer(1),
            {Header(255), DataReply(1), DataReply(9), DataReply(17), DataReply(25)}, "[1122 255 " + reversed + "]"},
        {"Analyzer empty card between two", Analyzer(3),
            {Header(12), DataReply(0x10), Header(0), Header(9), DataReply(0x20)},
            "[1122 12 " + Zeros(30) + " 11 10][1122 0 " + Zeros(32) + "][1122 9 " + Zeros(30) + " 21 20]"},
        {"Card data size 1", Decoded<GetCardDataWithSerialBinaryProtocol>(kCard, small),
            {{0x00, 0x00, 0x1A, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x90, 0x00}},
            "26 bits 11 22 33 44 55 66 77 88 " + Zeros(24)},
        {"Card data size 2", Decoded<GetCardDataWithSerialBinaryProtocol>(kCard, large), {largeCard},
            "255 bits " + largeData},
        {"No card is an empty card whatever else it carries",
            Decoded<GetCardDataWithSerialBinaryProtocol>(kCard, small),
            {{0x00, 0x00, 0x1A, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x6A, 0x82}},
            "0 bits " + Zeros(32)},
        {"ESN keeps non-zero bytes after each acknowledge", Decoded<GetESNWithSerialBinaryProtocol>(kText),
            {{0x08, 0x41, 0x42, 0x00, 0x43}, {0x08, 0x41, 0x42, 0x00, 0x43}, {0x08, 0x41, 0x42, 0x00, 0x43},
                {0x08, 0x41, 0x42, 0x00, 0x43}, {0x08, 0x41, 0x42, 0x00, 0x43}},
            "ABCABCABCABCABC"},
        {"Part number", Decoded<GetPartNumberWithSerialBinaryProtocol>(kText),
            {{0x0C, 'P', 'N', '-', '1', '2', '3', '4', '-'}, {0x0C, '5', '6'}, {0x0C, 0x00, 0x00}}, "PN-1234-56"},
        {"Part number reply of 10 bytes fails in GetResult", Decoded<GetPartNumberWithSerialBinaryProtocol>(kText),
            {{0x0C, 'P', 'N', '-', '1', '2', '3', '4', '-', '5'}, {0x0C}, {0x0C}},
            "error GetResult:62 Expected 1-byte ACK and an 8 byte part number in response phrase but received 10 "
            "bytes"},
        {"String drops every 0x0C byte", Decoded<GetStringWithSerialBinaryProtocol>(kText, GetStringIndex::String1),
            {{0x0C, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x0C, 0x57}, {0x0C, 0x21, 0x00}}, "HelloW!"},
        {"String stops at the first zero", Decoded<GetStringWithSerialBinaryProtocol>(kText, GetStringIndex::String2),
            {{0x0C, 0x41, 0x00, 0x42, 0x00}}, "A"},
        {"Queued ID",
            Decoded<GetQueuedIdWithSerialBinaryProtocol>(
                [](auto const& c) {
                    // The first four replies supply eight card bytes each, 32 in all. In the
                    // fifth, bytes 1 and 2 form 1234 with the low byte first, bytes 3 and 4 give
                    // A1 and B2, and byte 8 gives C3; the three 0xEE bytes between must not
                    // appear.
                    QueuedIdInformation const r = c.GetResult();
                    uint16_t const value = r.Value;
                    return fmt::format("{} | {:04X} {:02X} {:02X} {:02X}", Hex(r.CardData, sizeof(r.CardData)), value,
                        r.ByteA, r.ByteB, r.ByteC);
                },
                QueuedIdFlagParameters::None),
            {Queued(1), Queued(9), Queued(17), Queued(25),
                {0x0C, 0x34, 0x12, 0xA1, 0xB2, 0xEE, 0xEE, 0xEE, 0xC3, 0x90, 0x00}},
            largeData + " | 1234 A1 B2 C3"},
        {"Firmware version",
            Decoded<GetControlFirmwareVersionWithSerialBinaryProtocol>(
                [](auto const& c) {
                    // The four version bytes are bytes 4 to 7 of the reply and keep their order.
                    MicrocontrollerFirmwareVersion const r = c.GetResult();
                    return fmt::format("{} kind {} module {}", Hex(r.VersionBytes, 4), r.FirmwareKind, r.ModuleType);
                },
                static_cast<FirmwareVersionModuleType>(2)),
            {{0x09, 0x03, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0x90, 0x00}}, "01 02 03 04 kind 0 module 2"},
        {"Block 5 from bytes 1 to 8", Decoded<GetConfigurationBlock5WithSerialBinaryProtocol>([](auto const& c) {
             // Byte 1 is the disable flag and bytes 2 and 3 are the card type with the low byte
             // first, so 34 12 reads as 1234. ToVector must give back all eight bytes unchanged,
             // including those not rendered as fields here.
             ReaderConfigurationBlock5 const r = c.GetResult();
             uint16_t const type = r.CardType;
             return fmt::format("{} {:04X} {}", r.DisableCardConfiguration, type, Hex(r.ToVector()));
         }),
            {{0x01, 0x01, 0x34, 0x12, 0x00, 0x00, 0x00, 0x07, 0x08, 0x90, 0x00}}, "1 1234 01 34 12 00 00 00 07 08"},
        {"Baud rate code", Decoded<GetBaudRateWithSerialBinaryProtocol>([](auto const& c) {
             // The cast prints the numeric code itself: the reply byte 0x04 is expected as 4, not
             // as a speed in baud.
             return std::to_string(static_cast<int>(c.GetResult()));
         }),
            {{0x0D, 0x04}}, "4"},
        {"Beeper volume read unchanged", Decoded<GetBeeperVolumeWithSerialBinaryProtocol>([](auto const& c) {
             return std::to_string(static_cast<int>(c.GetResult()));
         }),
            {{0x0C, 0x07}}, "7"},
    };
}

// Has no state of its own; it gives TEST_P a fixture bound to DecodeCase.
class SerialBinaryDecodeTest : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(SerialBinaryDecodeTest, DecodesReply)
{
    DecodeCase const& c = GetParam();
    VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    transport.QueueReplies(c.replies);
    // Decoding has to come before the PendingReplies check, because the replies are consumed while
    // the command executes. The second check catches a command that stops early even when the text
    // it returns happens to match.
    EXPECT_EQ(c.decode(transport), c.expected);
    EXPECT_EQ(transport.PendingReplies(), 0u) << "not every reply was read";
}

// GoogleTest requires parameter names that are unique within the suite and made of letters, digits
// and underscores. The labels therefore go through TestName, and two rows must not end up with the
// same name.
INSTANTIATE_TEST_SUITE_P(Replies, SerialBinaryDecodeTest, ::testing::ValuesIn(Cases()),
    [](auto const& info) { return TestName(info.param.label); });

// Calls the getter on a command that was never executed, and expects an exception instead of a bit
// count of 0.
TEST(SerialBinaryCardDataTest, BitCountWithoutReplyFails)
{
    GetCardDataWithSerialBinaryProtocol command(GetCardDataSizeParameters::EightBytes);
    try {
        command.GetBitCount();
        // FAIL records the failure and returns from the test. It is reached only when GetBitCount
        // returns normally.
        FAIL() << "no failure";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "No response has been received. Did you execute the command?");
        // The place is checked along with the message, so the same text thrown from another
        // function or line does not pass. A change to the line that the command reports has to be
        // repeated here.
        EXPECT_EQ(e.GetLine(), 122);
        EXPECT_EQ(e.GetFunction(), "GetBitCount");
        EXPECT_EQ(e.GetFile(), "GetCardDataWithSerialBinaryProtocol");
    }
}

// Calls Execute and GetResult without ValidateResponse, so GetResult alone has to find where the
// data ends in each reply.
TEST(SerialBinaryCardDataTest, ResultNeverReadsPastShortReply)
{
    // The getters are safe on replies the check would refuse. The card data is
    // bytes 5 up to the status word (the last two bytes), at most 32 of them;
    // every data byte differs from the status bytes, so a copied status shows.
    struct Case {
        Bytes reply;
        Bytes data; // the front of the result; the rest is zeros
    };
    // Five leading bytes, 53 data bytes and two status bytes make 60. The data runs from A0 to D4,
    // but only the first 32 bytes, A0 to BF, may be returned.
    Bytes reply60 = {0x00, 0x00, 0xFF, 0x00, 0x00};
    for (uint8_t i = 0; i < 53; ++i) {
        reply60.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    reply60.push_back(0x90);
    reply60.push_back(0x00);
    // Exactly 32 data bytes between the five leading bytes and the status, 39 bytes in total. Byte
    // 2 is 0x24, or 36 bits, yet all 32 bytes are expected: the amount returned follows the
    // reply's length and not its bit count.
    Bytes reply39 = {0x00, 0x00, 0x24, 0x00, 0x00};
    for (uint8_t i = 0; i < 32; ++i) {
        reply39.push_back(static_cast<uint8_t>(0x40 + i));
    }
    reply39.push_back(0x90);
    reply39.push_back(0x00);
    // The first rows are too short to hold data. In the 7-byte one, D1 90 are the last two bytes
    // and so count as the status, which leaves nothing; one more byte makes D1 data. The row
    // ending in 6A 82 still expects D1 D2 here, whereas the no-card row in Cases, which does run
    // ValidateResponse, expects only zeros.
    for (Case const& c : std::vector<Case>{
             {{0x00}, {}},
             {{0x00, 0x00, 0x05}, {}},
             {{0x00, 0x00, 0x05, 0x00, 0x00, 0xD1, 0x90}, {}},
             {{0x00, 0x00, 0x05, 0x00, 0x00, 0xD1, 0x90, 0x00}, {0xD1}},
             {{0x00, 0x00, 0x05, 0x00, 0x00, 0xD1, 0xD2, 0x6A, 0x82}, {0xD1, 0xD2}},
             {{0x00, 0x00, 0x1A, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x90, 0x00},
                 {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
             {reply39,
                 {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
                     0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F}},
             {reply60,
                 {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
                     0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF}},
         }) {
        // Adds the reply's hex to any failure inside this iteration, since the rows have no
        // labels.
        SCOPED_TRACE(Hex(c.reply));
        VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
        transport.QueueReply(c.reply);
        // The 32-byte size is requested for every row, including those whose reply carries far
        // less.
        GetCardDataWithSerialBinaryProtocol command(GetCardDataSizeParameters::ThirtyTwoBytes);
        command.Execute(transport);
        Bytes expected = c.data;
        // The result has a fixed length of 32 bytes, so the expected front is padded with zeros. A
        // stray status byte after the data would then differ from a zero.
        expected.resize(32, 0x00);
        EXPECT_EQ(Hex(command.GetResult()), Hex(expected));
    }
}

// Shortens one of the five replies at a time and expects the same exception for each position, so
// a check of only the first or the last reply would not pass.
TEST(SerialBinaryQueuedIdTest, ShortRepliesFailInGetResult)
{
    Bytes const good = Queued(1);
    for (size_t shortIndex = 0; shortIndex < 5; ++shortIndex) {
        std::vector<Bytes> replies(5, good);
        // Nine bytes still hold the leading byte and all eight data bytes, but lack the closing
        // pair; GetResult must refuse this for the first four replies. The fifth is cut to 8
        // bytes, which removes byte 8, the one decoded as ByteC.
        replies[shortIndex].resize(shortIndex < 4 ? 9 : 8);
        VelTestSupport::ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
        transport.QueueReplies(replies);
        GetQueuedIdWithSerialBinaryProtocol command(QueuedIdFlagParameters::None);
        command.Execute(transport);
        try {
            command.GetResult();
            FAIL() << "reply " << shortIndex;
        } catch (ProtocolException const& e) {
            EXPECT_EQ(e.GetMessage(),
                "GetQueuedIdWithSerialBinaryProtocol::GetResult called before all response phrases were added");
            EXPECT_EQ(e.GetLine(), 66);
            EXPECT_EQ(e.GetFunction(), "GetResult");
        }
    }
}

// ---------------------------------------------------------------- getters without the check

/// Runs the exchange (when there are replies) and the getter alone, skipping
/// ValidateResponse: a getter must still never read past what the reader sent.
template <class C, class... A>
Run GetterOnly(A... args)
{
    // The result is discarded, as only the outcome matters: a normal return, or an exception that
    // RunWithReplies hands back as a Failure.
    return [=](VelTestSupport::ScriptedTransport& transport) {
        C command(args...);
        // With nothing queued, Execute is skipped so that GetResult runs on a command that has
        // received no reply. Otherwise the missing reply would be met during the exchange, before
        // the getter is reached.
        if (transport.PendingReplies() > 0) {
            command.Execute(transport);
        }
        (void)command.GetResult();
    };
}

// One getter with the boundary of what it accepts. `full` must be minimal, because the test
// removes a single byte from it and expects `failure`.
struct GetterCase {
    std::string label;
    Run run;
    Bytes full; // the shortest reply the getter decodes
    Failure failure; // what a shorter reply, or none, gives
};

void PrintTo(GetterCase const& c, std::ostream* os) { *os << c.label; }

/// A failure of GetResult in the named command class.
Failure G(std::string const& command, int line, std::string const& message)
{
    // The suffix completes the class name, so "GetLuid" is compared as
    // "GetLuidWithSerialBinaryProtocol". NeverReadsPastTheReply also uses this name to recognize
    // the extended configuration row.
    return Failure{message, line, "GetResult", command + "WithSerialBinaryProtocol"};
}

std::vector<GetterCase> GetterCases()
{
    auto const module = static_cast<FirmwareVersionModuleType>(2);
    // Five leading bytes are filled up with 0xFF to 127, and four more bytes bring the reply to
    // 131. The 90 00 at its end counts towards the length this getter needs, so the 130-byte cut
    // must fail.
    Bytes extended{0x0A, 0x14, 0x40, 0x20, 0x10};
    extended.resize(127, 0xFF);
    extended.insert(extended.end(), {0x00, 0x00, 0x90, 0x00});
    // Shared start of the five block messages; each row appends its block number and " command".
    std::string const blockAck = "Invalid ACK data received from reader after Get Configuration block ";
    // These replies stop at the last byte the getter decodes and carry no closing 90 00. The
    // uptime reply, for example, is two leading bytes and four value bytes, so removing one byte
    // already breaks the value.
    std::vector<GetterCase> cases{
        {"Active configuration", GetterOnly<GetActiveConfigurationWithSerialBinaryProtocol>(),
            {0x09, 0x01, 0x02, 0x04, 0x00, 0x01, 0x02, 0x03},
            G("GetActiveConfiguration", 42, "Response too short for GetActiveConfiguration command.")},
        {"Baud rate", GetterOnly<GetBaudRateWithSerialBinaryProtocol>(), {0x0D, 0x04},
            G("GetBaudRate", 50, "GetBaudRate command response contains no baud rate byte")},
        {"Beeper volume", GetterOnly<GetBeeperVolumeWithSerialBinaryProtocol>(), {0x0C, 0x02},
            G("GetBeeperVolume", 40, "Invalid response phrase")},
        {"Analyzer status", GetterOnly<GetCardAnalyzerStatusWithSerialBinaryProtocol>(), {0x0C, 0x34, 0x12},
            G("GetCardAnalyzerStatus", 40, "Invalid response packet received for GetCardAnalyzerStatus command.")},
        {"Block 1", GetterOnly<GetConfigurationBlock1WithSerialBinaryProtocol>(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetConfigurationBlock1", 42, blockAck + "1 command")},
        {"Block 2", GetterOnly<GetConfigurationBlock2WithSerialBinaryProtocol>(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetConfigurationBlock2", 42, blockAck + "2 command")},
        {"Block 3", GetterOnly<GetConfigurationBlock3WithSerialBinaryProtocol>(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetConfigurationBlock3", 42, blockAck + "3 command")},
        {"Block 4", GetterOnly<GetConfigurationBlock4WithSerialBinaryProtocol>(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetConfigurationBlock4", 42, blockAck + "4 command")},
        {"Block 5", GetterOnly<GetConfigurationBlock5WithSerialBinaryProtocol>(), {0x01, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetConfigurationBlock5", 42, blockAck + "5 command")},
        {"Control firmware", GetterOnly<GetControlFirmwareVersionWithSerialBinaryProtocol>(module),
            {0x09, 0x03, 0x00, 0x02, 1, 2, 3, 4}, G("GetControlFirmwareVersion", 52, "Invalid response phrase")},
        {"Radio firmware", GetterOnly<GetRadioFirmwareVersionWithSerialBinaryProtocol>(module),
            {0x09, 0x03, 0x01, 0x02, 1, 2, 3, 4}, G("GetRadioFirmwareVersion", 52, "Invalid response phrase")},
        {"Installed hardware", GetterOnly<GetInstalledHardwareWithSerialBinaryProtocol>(),
            {0x09, 0x05, 0x40, 0, 0, 0, 0x81, 0x02}, G("GetInstalledHardware", 47, "Invalid response phrase")},
        {"LUID", GetterOnly<GetLuidWithSerialBinaryProtocol>(), {0x05, 1, 2, 3, 4, 5, 6, 7, 8},
            G("GetLuid", 40, "Invalid ACK data received from reader after GetLuid command")},
        {"Uptime", GetterOnly<GetSystemUptimeWithSerialBinaryProtocol>(), {0x09, 0x06, 0x78, 0x56, 0x34, 0x12},
            G("GetSystemUptime", 39, "Invalid response phrase")},
    };
    // The extended read keeps its header reply to itself: a header, then the data reply.
    cases.push_back({"Extended configuration", GetterOnly<GetExtendedConfigurationWithSerialBinaryProtocol>(),
        extended, G("GetExtendedConfiguration", 90,
                      "Invalid ACK data received from reader after GetExtendedConfiguration command")});
    return cases;
}

class SerialBinaryGetterBoundsTest : public ::testing::TestWithParam<GetterCase> { };

TEST_P(SerialBinaryGetterBoundsTest, NeverReadsPastTheReply)
{
    GetterCase const& c = GetParam();
    // The extended configuration command reads two replies, so its scripts need a header first.
    // The row is recognized by the class name in its expected failure.
    bool const extended = c.failure.file == "GetExtendedConfigurationWithSerialBinaryProtocol";
    Bytes const header{0x0A, 0x14, 0x40, 0x20, 0x10, 0, 0, 0, 0, 0x90, 0x00};
    // Puts the intact header before the reply under test, so only the data reply varies. The
    // script for no exchange bypasses this helper, as a lone header would still start Execute.
    auto replies = [&](Bytes const& reply) {
        return extended ? std::vector<Bytes>{header, reply} : std::vector<Bytes>{reply};
    };

    // The shortest reply that holds every byte the getter reads decodes.
    EXPECT_EQ(RunWithReplies(c.run, replies(c.full)), std::nullopt);
    // One byte less, an empty reply, or no exchange at all fail in the getter.
    Bytes cut = c.full;
    cut.pop_back();
    // The empty reply and the empty script are different cases: the first still queues a reply, so
    // Execute runs and receives zero bytes, while the second makes GetterOnly skip Execute.
    for (auto const& script : {replies(cut), replies(Bytes{}), std::vector<Bytes>{}}) {
        std::optional<Failure> const failure = RunWithReplies(c.run, script);
        // ASSERT ends the test here when the getter did not fail, so the next line never
        // dereferences an empty optional. The reply count tells the script without an exchange
        // from the other two.
        ASSERT_TRUE(failure.has_value()) << script.size() << " replies";
        // All three scripts must give the identical failure, including its line, so a getter needs
        // one check that covers both a missing reply and a short one.
        EXPECT_EQ(*failure, c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Getters, SerialBinaryGetterBoundsTest, ::testing::ValuesIn(GetterCases()),
    [](auto const& info) { return TestName(info.param.label); });

} // namespace
