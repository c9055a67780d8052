/*
 * Runs the Kly36 command classes without hardware and pins their request bytes, reply checks,
 * results and exception details. A Kind wraps a command as a maker and a finisher, so one test
 * body can drive different classes. The usual path is to queue replies on a ScriptedTransport,
 * call Execute, then let the finisher validate and turn the result into text. Execute stores
 * replies without judging them, so refusals are expected from the finisher; the endless card list
 * and an unsupported copy direction are the exceptions. Later tests put a simulated reader behind
 * the transport to cover paging and the whole command set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "SimulatedKly36Reader.h"
#include "commands/BeepWithKly36Protocol.h"
#include "commands/CopyConfigurationWithKly36Protocol.h"
#include "commands/GetBluetoothFirmwareVersionWithKly36Protocol.h"
#include "commands/GetInstalledHardwareWithKly36Protocol.h"
#include "commands/GetPartNumberWithKly36Protocol.h"
#include "commands/GetSupportedCardsWithKly36Protocol.h"
#include "commands/Kly36Command.h"
#include "commands/ProtocolException.h"
#include "commands/SetBeeperVolumeWithKly36Protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VelProtocol::BEEP_DURATION;
using VelProtocol::BeepVolume;
using VelProtocol::Command;
using VelProtocol::ConfigurationLocation;
using VelProtocol::FirmwareVersionModuleType;
using VelProtocol::ProtocolException;
using VelTestSupport::ScriptedTransport;
using VelTestSupport::SimulatedKly36Reader;

// A scripted transport with the simulated reader behind it.
struct ReaderRig {
    std::shared_ptr<SimulatedKly36Reader> device = std::make_shared<SimulatedKly36Reader>();
    // A reference into the object that device owns. Members are initialised in declaration order,
    // so device must stay declared before reader.
    SimulatedKly36Reader& reader = *device;
    ScriptedTransport transport{VelCommon::ProtocolType::Kly36};
    // The transport and the test share one simulated reader, so what a test sets through reader
    // shapes the answers that commands receive.
    ReaderRig() { transport.AttachDevice(device); }
};

// The head, then `zeros` characters "0", then a carriage return.
Bytes Wire(std::string const& head, size_t zeros)
{
    Bytes bytes(head.begin(), head.end());
    // The caller picks the padding so that the phrase totals 24 bytes: Wire("BS1", 20) is 3 + 20 +
    // 1, and Wire("QSX05", 18) is 5 + 18 + 1.
    bytes.insert(bytes.end(), zeros, '0');
    bytes.push_back(0x0D);
    return bytes;
}

// A 24-byte reply: the head, "0" padding, carriage return.
Bytes Reply(std::string const& head)
{
    // The head may have at most 23 characters, because the subtraction is unsigned and would wrap
    // for a longer one. "RL2" gets 20 zeros, and the carriage return lands at position 23.
    return Wire(head, 23 - head.size());
}

// Takes the reply by value and returns the changed copy, so a shared base reply stays intact. A
// position outside the reply throws std::out_of_range instead of writing past the end.
Bytes WithByte(Bytes bytes, size_t position, uint8_t value)
{
    bytes.at(position) = value;
    return bytes;
}

// Keeps the first bytes of a reply to imitate a truncated one. The size must not exceed the
// reply's length, since resize would then append zero bytes.
Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Comparing phrases as strings makes a mismatch print as readable text rather than as a list of
// numbers.
std::string Text(Bytes const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One command under test: how to make it, and how its visitor finishes it
// (checks, then the result as text; "ok" for commands without a result).
struct Kind {
    // The name that a failing check must report through GetFile.
    std::string file;
    // Builds a new command on each call. Commands keep the phrases they receive, so a test that
    // needs a clean start calls this again.
    std::function<std::unique_ptr<Command>()> make;
    // Lets a ProtocolException from the command pass through, and the tests rely on that to
    // inspect it.
    std::function<std::string(Command const&)> finish;
};

// The maker captures count and duration by value because it runs long after this function has
// returned. The finisher casts by reference, so a command of another class would throw
// std::bad_cast instead of being misread.
Kind Beep(uint8_t count, BEEP_DURATION duration)
{
    return {"BeepWithKly36Protocol",
            [=] { return std::make_unique<VelProtocol::BeepWithKly36Protocol>(count, duration); },
            [](Command const& c) {
                dynamic_cast<VelProtocol::BeepWithKly36Protocol const&>(c).ValidateResponse();
                return std::string("ok");
            }};
}

// Same shape as Beep: the check is the whole outcome, so a volume command that passes yields "ok".
Kind Volume(BeepVolume volume)
{
    return {"SetBeeperVolumeWithKly36Protocol",
            [=] { return std::make_unique<VelProtocol::SetBeeperVolumeWithKly36Protocol>(volume); },
            [](Command const& c) {
                dynamic_cast<VelProtocol::SetBeeperVolumeWithKly36Protocol const&>(c).ValidateResponse();
                return std::string("ok");
            }};
}

// Takes plain numbers so that the tables show the direction directly. 0 is the working
// configuration, while 1 and 2 are the stored ones, as the simulated reader test confirms with its
// D copy from Stored2 to Working.
Kind Copy(uint8_t source, uint8_t destination)
{
    return {"CopyConfigurationWithKly36Protocol",
            [=] {
                return std::make_unique<VelProtocol::CopyConfigurationWithKly36Protocol>(
                    static_cast<ConfigurationLocation>(source), static_cast<ConfigurationLocation>(destination));
            },
            [](Command const& c) {
                dynamic_cast<VelProtocol::CopyConfigurationWithKly36Protocol const&>(c).ValidateResponse();
                return std::string("ok");
            }};
}

// Writes the flags as digits in index order, Supported first and Installed after the bar. With ten
// supported and eight installed flags, digit n before the bar is flag n, and digit n after it is
// flag 10 + n.
std::string FlagText(InstalledHardwareInformation const& information)
{
    std::string text;
    for (bool flag : information.Supported) {
        text += flag ? '1' : '0';
    }
    text += '|';
    for (bool flag : information.Installed) {
        text += flag ? '1' : '0';
    }
    return text;
}

// Validates before reading the result, as a normal caller would. A refused reply therefore leaves
// through the exception and no flag text is produced.
Kind Hardware()
{
    return {"GetInstalledHardwareWithKly36Protocol",
            [] { return std::make_unique<VelProtocol::GetInstalledHardwareWithKly36Protocol>(); },
            [](Command const& c) {
                auto const& command = dynamic_cast<VelProtocol::GetInstalledHardwareWithKly36Protocol const&>(c);
                command.ValidateResponse();
                return FlagText(command.GetResult());
            }};
}

// The brackets make leading and trailing blanks visible in the comparison, which matters because
// trimming is part of what is tested.
Kind PartNumber()
{
    return {"GetPartNumberWithKly36Protocol",
            [] { return std::make_unique<VelProtocol::GetPartNumberWithKly36Protocol>(); },
            [](Command const& c) {
                auto const& command = dynamic_cast<VelProtocol::GetPartNumberWithKly36Protocol const&>(c);
                command.ValidateResponse();
                return "[" + command.GetResult() + "]";
            }};
}

// The visitor runs Execute and GetResult only, so the getter alone must refuse
// what is no version reply.
Kind Bluetooth(uint8_t moduleType)
{
    return {"GetBluetoothFirmwareVersionWithKly36Protocol",
            [=] {
                return std::make_unique<VelProtocol::GetBluetoothFirmwareVersionWithKly36Protocol>(
                    static_cast<FirmwareVersionModuleType>(moduleType));
            },
            [](Command const& c) {
                auto const version =
                    dynamic_cast<VelProtocol::GetBluetoothFirmwareVersionWithKly36Protocol const&>(c).GetResult();
                // Parts 1 and 2 are printed as eight hexadecimal digits, so two digits stand for
                // one reply byte and the byte order can be read off. Part 3, kind and module are
                // plain decimals.
                return fmt::format("{:08X} {:08X} {} kind {} module {}", version.VersionPart1, version.VersionPart2,
                                   version.VersionPart3, version.FirmwareKind, version.ModuleType);
            }};
}

// The separator is added only once something has been written, so an empty list gives "[]" and two
// cards give "[1,2]".
std::string CardText(std::vector<uint16_t> const& cards)
{
    std::string text;
    for (uint16_t card : cards) {
        text += (text.empty() ? "" : ",") + std::to_string(card);
    }
    return "[" + text + "]";
}

// The card list may span several phrases; the finisher validates what Execute collected and then
// joins it into one list.
Kind Cards()
{
    return {"GetSupportedCardsWithKly36Protocol",
            [] { return std::make_unique<VelProtocol::GetSupportedCardsWithKly36Protocol>(); },
            [](Command const& c) {
                auto const& command = dynamic_cast<VelProtocol::GetSupportedCardsWithKly36Protocol const&>(c);
                command.ValidateResponse();
                return CardText(command.GetResult());
            }};
}

// ---------------------------------------------------------------------------
// Requests: every class sends one exact 24-byte phrase as a feature report
// and reads 24 bytes back.

struct RequestCase {
    std::string name;
    Kind kind;
    // The complete phrase with padding and carriage return, so that a wrong pad length is caught
    // as well as a wrong head.
    Bytes expected;
};

void PrintTo(RequestCase const& c, std::ostream* os) { *os << c.name; }

class Kly36RequestTest : public ::testing::TestWithParam<RequestCase> {};

// Covers the sending side alone: the finisher is not called, because the queued reply would be
// refused. It also shows that Execute stores a reply it cannot match, since the phrase count is 1
// afterwards.
TEST_P(Kly36RequestTest, SendsTheExactPhraseAndReadsOneWholeReply)
{
    RequestCase const& param = GetParam();
    auto command = param.kind.make();
    ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
    // A reply that matches no command, so every class (the paged one too) stops after it.
    transport.QueueReply(Reply("R"));

    command->Execute(transport);

    auto const sent = transport.Transmitted();
    // An ASSERT, because the lines below index the first element and must not run on an empty
    // list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Text(sent[0].data), Text(param.expected));
    EXPECT_EQ(sent[0].data.size(), 24u);
    EXPECT_EQ(sent[0].length, 24u);
    EXPECT_EQ(sent[0].reportType, 3u);
    EXPECT_FALSE(sent[0].secret);
    // One receive of 24 bytes: the reply is read whole, not in pieces, and no second read follows.
    EXPECT_EQ(transport.ReceiveLengths(), (std::vector<uint16_t>{24}));
    EXPECT_EQ(command->GetResponsePhraseCount(), 1u);
    EXPECT_EQ(command->GetResponsePhraseSize(), 24u);
}

// A duration outside the two named ones is sent as short, so the value 7 gives "BS5". The 05 in
// "QSX05" is a fixed query number and not the module type: a command made for module 0 sends the
// same query.
INSTANTIATE_TEST_SUITE_P(
    Kly36, Kly36RequestTest,
    ::testing::Values(RequestCase{"BeepShortOne", Beep(1, BEEP_DURATION::Short), Wire("BS1", 20)},
                      RequestCase{"BeepLongTwo", Beep(2, BEEP_DURATION::Long), Wire("BL2", 20)},
                      RequestCase{"BeepOtherDurationIsShort", Beep(5, static_cast<BEEP_DURATION>(7)),
                                  Wire("BS5", 20)},
                      RequestCase{"VolumeZero", Volume(BeepVolume::Level0), Wire("BV0", 20)},
                      RequestCase{"VolumeThree", Volume(BeepVolume::Level3), Wire("BV3", 20)},
                      RequestCase{"CopyTwoToZero", Copy(2, 0), Wire("FD", 21)},
                      RequestCase{"CopyOneToZero", Copy(1, 0), Wire("FR", 21)},
                      RequestCase{"CopyZeroToOne", Copy(0, 1), Wire("FW", 21)},
                      RequestCase{"BluetoothFirmwareVersion", Bluetooth(5), Wire("QSX05", 18)},
                      RequestCase{"InstalledHardware", Hardware(), Wire("QSX07", 18)},
                      RequestCase{"PartNumber", PartNumber(), Wire("QRZ01", 18)},
                      RequestCase{"SupportedCardsFirstPage", Cards(), Wire("QCT00", 18)}),
    [](auto const& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Replies: what each class makes of what the reader answers.

struct ReplyCase {
    std::string name;
    Kind kind;
    // The replies in the order they are handed out. Only the card list uses more than one; the
    // count must equal the number of requests the command sends.
    std::vector<Bytes> replies;
    std::string result;  // expected result text, when the checks pass
    std::string message; // expected failure, else empty
    // The line the exception itself reports. It tells apart checks that share a message, such as
    // the length and the content check of the copy command.
    int line = 0;
    std::string function = "ValidateResponse";
};

void PrintTo(ReplyCase const& c, std::ostream* os) { *os << c.name; }

// An empty message is what marks a case as expected to pass, so a failing case must not be given
// an empty one.
ReplyCase Passes(std::string name, Kind kind, std::vector<Bytes> replies, std::string result)
{
    return {std::move(name), std::move(kind), std::move(replies), std::move(result), "", 0, ""};
}

// Most refusals come from ValidateResponse, hence the default. The function is passed explicitly
// where another one throws, as with the bad hexadecimal digit in the card list.
ReplyCase Fails(std::string name, Kind kind, std::vector<Bytes> replies, std::string message, int line,
                std::string function = "ValidateResponse")
{
    return {std::move(name), std::move(kind), std::move(replies), "", std::move(message), line, std::move(function)};
}

class Kly36ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// Execute stands outside the try block on purpose: even an empty reply or an error packet must be
// stored quietly and be refused later by the finisher.
TEST_P(Kly36ReplyTest, ChecksAndParsesTheReply)
{
    ReplyCase const& param = GetParam();
    auto command = param.kind.make();
    ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
    transport.QueueReplies(param.replies);

    command->Execute(transport);
    // Each page is asked for only after the previous one was answered, and
    // the exchange stops exactly where the replies say it ends.
    EXPECT_EQ(transport.PendingReplies(), 0u);
    // Together with the empty queue, this ties requests to replies one for one. A command that
    // asked for a page too many or stopped too early would break one of the two counts.
    EXPECT_EQ(transport.Transmitted().size(), param.replies.size());

    if (param.message.empty()) {
        EXPECT_EQ(param.kind.finish(*command), param.result);
        return;
    }
    try {
        param.kind.finish(*command);
        // FAIL leaves the test function by returning, so it is not caught below. An exception of
        // another type is not caught either and fails the test by itself.
        FAIL() << "expected: " << param.message;
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), param.message);
        EXPECT_EQ(e.GetFile(), param.kind.file);
        EXPECT_EQ(e.GetLine(), param.line);
        EXPECT_EQ(e.GetFunction(), param.function);
        EXPECT_EQ(e.GetExceptionType(), "OrvantaException");
    }
}

// The text field covers positions 3 to 22. Shorter text is filled with blanks, longer text is cut
// at 20 characters, and the carriage return at position 23 is left in place.
Bytes PartNumberReply(std::string const& text)
{
    Bytes reply = Reply("RRZ");
    for (size_t i = 0; i < 20; ++i) {
        reply[3 + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    }
    return reply;
}

// Positions 11-12, 18 and 19-20 as given; all else "0".
Bytes HardwareReply(std::string const& a, char b, std::string const& c)
{
    Bytes reply = Reply("RSX07");
    // A and C are two hexadecimal digits with the high one first, B is a single digit. They are
    // written as characters, so a case can also put something there that is no digit.
    reply[11] = static_cast<uint8_t>(a[0]);
    reply[12] = static_cast<uint8_t>(a[1]);
    reply[18] = static_cast<uint8_t>(b);
    reply[19] = static_cast<uint8_t>(c[0]);
    reply[20] = static_cast<uint8_t>(c[1]);
    return reply;
}

// "RCT", the groups (up to five), then "0" padding and the carriage return.
Bytes CardPage(std::vector<std::string> const& groups)
{
    std::string head = "RCT";
    for (auto const& group : groups) {
        head += group;
    }
    // Five groups give 3 + 5 * 4 = 23 characters, which leaves no padding; a sixth would exceed
    // what Reply can hold. With fewer groups the "0" padding reads as an end group by itself.
    return Reply(head);
}

// Messages used in several tables are named here. The numbers beside them in the tables still
// matter, because one message can come from more than one check.
char const* const kBeepInvalid = "Invalid response from reader beep command.";
char const* const kCopyInvalid = "CopyConfiguration Kly36 command response is invalid.";
char const* const kInvalid = "Invalid response received";
char const* const kNotAllAdded = "ValidateResponse called before all response phrases were added";
char const* const kCardsInvalid = "GetSupportedCardsWithKly36Protocol invalid response phrase.";
char const* const kCardsError = "Error called GetSupportedCardsWithKly36Protocol on VOR3 reader.";

// The answer must repeat the duration letter that was asked for, so a long beep answered with
// "RS2" is refused. An empty reply has its own message; a single byte or 23 bytes fall under the
// general refusal.
INSTANTIATE_TEST_SUITE_P(
    Beep, Kly36ReplyTest,
    ::testing::Values(
        Passes("LongAcknowledged", Beep(2, BEEP_DURATION::Long), {Reply("RL2")}, "ok"),
        Passes("ShortAcknowledged", Beep(1, BEEP_DURATION::Short), {Reply("RS1")}, "ok"),
        Fails("LongAnsweredAsShort", Beep(2, BEEP_DURATION::Long), {Reply("RS2")}, kBeepInvalid, 68),
        Fails("ErrorPacket", Beep(2, BEEP_DURATION::Long), {Reply("EL")}, kBeepInvalid, 68),
        Fails("Empty", Beep(2, BEEP_DURATION::Long), {Bytes{}}, "Empty response from reader beep command.", 62),
        Fails("OneByte", Beep(2, BEEP_DURATION::Long), {Bytes{'R'}}, kBeepInvalid, 68),
        Fails("CutShort", Beep(2, BEEP_DURATION::Long), {Cut(Reply("RL2"), 23)}, kBeepInvalid, 68),
        Fails("NoCarriageReturn", Beep(2, BEEP_DURATION::Long), {WithByte(Reply("RL2"), 23, '0')}, kBeepInvalid,
              68)),
    [](auto const& info) { return info.param.name; });

// The volume digit is echoed, so "RV2" does not confirm level 3. A reply cut to three bytes gives
// the same "was empty" message as no bytes at all, although it holds the right head: a short
// length is refused before the content is looked at.
INSTANTIATE_TEST_SUITE_P(
    BeeperVolume, Kly36ReplyTest,
    ::testing::Values(
        Passes("Confirmed", Volume(BeepVolume::Level3), {Reply("RV3")}, "ok"),
        Fails("OtherVolume", Volume(BeepVolume::Level3), {Reply("RV2")}, kInvalid, 48),
        Fails("OtherLetter", Volume(BeepVolume::Level3), {Reply("RX3")}, kInvalid, 48),
        Fails("ErrorPacket", Volume(BeepVolume::Level3), {Reply("EV3")}, kInvalid, 48),
        Fails("NoCarriageReturn", Volume(BeepVolume::Level3), {WithByte(Reply("RV3"), 23, ' ')}, kInvalid, 48),
        Fails("Empty", Volume(BeepVolume::Level3), {Bytes{}}, "SetBeeperVolume command response was empty.", 39),
        Fails("CutShort", Volume(BeepVolume::Level3), {Cut(Reply("RV3"), 3)},
              "SetBeeperVolume command response was empty.", 39)),
    [](auto const& info) { return info.param.name; });

// The digit after the direction letter must be 0: "RW0" is accepted and "RW1" is not. Length and
// content failures share one text and differ only in the reported line, 42 for the length and 50
// for the content.
INSTANTIATE_TEST_SUITE_P(
    CopyConfiguration, Kly36ReplyTest,
    ::testing::Values(Passes("ZeroToOne", Copy(0, 1), {Reply("RW0")}, "ok"),
                      Passes("OneToZero", Copy(1, 0), {Reply("RR0")}, "ok"),
                      Passes("TwoToZero", Copy(2, 0), {Reply("RD0")}, "ok"),
                      Fails("OtherDirection", Copy(0, 1), {Reply("RR0")}, kCopyInvalid, 50),
                      Fails("NotDone", Copy(0, 1), {Reply("RW1")}, kCopyInvalid, 50),
                      Fails("ErrorPacket", Copy(0, 1), {Reply("EW0")}, kCopyInvalid, 50),
                      Fails("NoCarriageReturn", Copy(0, 1), {WithByte(Reply("RW0"), 23, '0')}, kCopyInvalid, 50),
                      Fails("CutShort", Copy(0, 1), {Cut(Reply("RW0"), 23)}, kCopyInvalid, 42),
                      Fails("TooLong", Copy(0, 1), {[] {
                                // Reply can only build 24 bytes, so a lambda called on the spot
                                // appends one more. The 25-byte result begins like a good answer
                                // and must still be refused for its length.
                                Bytes b = Reply("RW0");
                                b.push_back(0x0D);
                                return b;
                            }()},
                            kCopyInvalid, 42)),
    [](auto const& info) { return info.param.name; });

Bytes BluetoothReply(std::vector<uint8_t> const& version)
{
    Bytes reply = Reply("RSX05");
    // Overwrites the padding from position 5 on. The version may have at most 18 bytes, or it
    // would overwrite the carriage return and then run past the reply.
    std::copy(version.begin(), version.end(), reply.begin() + 5);
    return reply;
}

char const* const kBluetoothInvalid = "Command response is invalid.";
char const* const kBluetoothSize = "Command response is incorrect size";

// Although the finisher calls only GetResult, the refusals name ValidateResponse, so the getter
// runs that check itself. The length is tested first: the 13 bytes of CutAfterVersion would
// satisfy the version decoder, yet the reply is refused because it is not 24 bytes long.
INSTANTIATE_TEST_SUITE_P(
    BluetoothFirmwareVersion, Kly36ReplyTest,
    ::testing::Values(
        // The characters are taken as bytes, not as digits.
        Passes("CharacterCodes", Bluetooth(5), {BluetoothReply({'0', '1', '0', '2', '0', '3', '0', '4'})},
               "30313032 30333034 0 kind 2 module 5"),
        Passes("RawBytesBigEndian", Bluetooth(0), {BluetoothReply({0x00, 0x01, 0x02, 0x03, 0xFF, 0xFE, 0xFD, 0xFC})},
               "00010203 FFFEFDFC 0 kind 2 module 0"),
        Fails("OtherQuery", Bluetooth(5), {Reply("RSX07")}, kBluetoothInvalid, 44),
        Fails("ErrorPacket", Bluetooth(5), {Reply("ESX05")}, kBluetoothInvalid, 44),
        Fails("NoCarriageReturn", Bluetooth(5), {WithByte(Reply("RSX05"), 23, '0')}, kBluetoothInvalid, 44),
        // Long enough for the version bytes, but not a whole reply.
        Fails("CutAfterVersion", Bluetooth(5), {Cut(BluetoothReply({1, 2, 3, 4, 5, 6, 7, 8}), 13)}, kBluetoothSize,
              37),
        Fails("CutInsideVersion", Bluetooth(5), {Cut(Reply("RSX05"), 7)}, kBluetoothSize, 37),
        Fails("Empty", Bluetooth(5), {Bytes{}}, kBluetoothSize, 37)),
    [](auto const& info) { return info.param.name; });

// The expected texts follow from the bits. In LowerCaseDigits, C = 0x0F sets flags 0 to 3, B = 0xF
// sets 8 and 9, and A = 0x0A sets 11 and 13. In NonDigitsCountAsZero, "G1" reads as 0x01 and "x8"
// as 0x08, which leaves flags 10 and 3.
INSTANTIATE_TEST_SUITE_P(
    InstalledHardware, Kly36ReplyTest,
    ::testing::Values(
        // A = 0x81, B = 2, C = 0xF0: flags 4 to 7, 9, 10 and 17.
        Passes("Example", Hardware(), {HardwareReply("81", '2', "F0")}, "0000111101|10000001"),
        Passes("LowerCaseDigits", Hardware(), {HardwareReply("0a", 'f', "0f")}, "1111000011|01010000"),
        Passes("NonDigitsCountAsZero", Hardware(), {HardwareReply("G1", 'Z', "x8")}, "0001000000|10000000"),
        Passes("UnusedPositionsIgnored", Hardware(), {[] {
                   // B is 'C', so its bits 2 and 3 are set, and no flag reads those two. The loops
                   // then put 'F' into the positions between and after the three fields; a decoder
                   // reading a wrong position would turn on a flag.
                   Bytes b = HardwareReply("00", 'C', "00");
                   for (size_t i = 5; i < 11; ++i) b[i] = 'F';
                   for (size_t i = 13; i < 18; ++i) b[i] = 'F';
                   b[21] = 'F';
                   b[22] = 'F';
                   return b;
               }()},
               "0000000000|00000000"),
        Fails("ErrorPacket", Hardware(), {Reply("ESX07")},
              "Received an error packet or the reader does not support this command.", 46),
        Fails("OtherQuery", Hardware(), {Reply("RSX05")}, kInvalid, 48),
        Fails("OtherLetter", Hardware(), {Reply("QSX07")}, kInvalid, 48),
        Fails("NoCarriageReturn", Hardware(), {WithByte(Reply("RSX07"), 23, '0')}, kInvalid, 48),
        Fails("CutShort", Hardware(), {Cut(Reply("RSX07"), 12)}, kNotAllAdded, 37),
        Fails("Empty", Hardware(), {Bytes{}}, kNotAllAdded, 37)),
    [](auto const& info) { return info.param.name; });

// Blanks are removed at the end of the text and nowhere else, so a text of nothing but blanks
// becomes empty. The last case ends in a carriage return and has the right head, but four bytes
// are no whole reply.
INSTANTIATE_TEST_SUITE_P(
    PartNumber, Kly36ReplyTest,
    ::testing::Values(Passes("TrailingBlanksGo", PartNumber(), {PartNumberReply("ABC-123")}, "[ABC-123]"),
                      Passes("ZerosAndInnerBlanksStay", PartNumber(), {[] {
                                 // The head fills positions 0 to 7 and zeros follow up to 22.
                                 // Turning position 22 into a blank leaves "AB 12" and 14 zeros
                                 // once that blank is trimmed, which shows that padding zeros are
                                 // kept as text.
                                 Bytes b = Reply("RRZAB 12");
                                 b[22] = ' ';
                                 return b;
                             }()},
                             "[AB 1200000000000000]"),
                      Passes("AllTwentyCharacters", PartNumber(), {PartNumberReply("ABCDEFGHIJKLMNOPQRST")},
                             "[ABCDEFGHIJKLMNOPQRST]"),
                      Passes("OnlyBlanks", PartNumber(), {PartNumberReply("")}, "[]"),
                      Fails("OtherQuery", PartNumber(), {Reply("RRY")}, kInvalid, 45),
                      Fails("ErrorPacket", PartNumber(), {Reply("ERZ")}, kInvalid, 45),
                      Fails("NoCarriageReturn", PartNumber(), {WithByte(PartNumberReply("A"), 23, ' ')}, kInvalid,
                            45),
                      Fails("FourBytes", PartNumber(), {Bytes{'R', 'R', 'Z', 0x0D}}, kNotAllAdded, 39)),
    [](auto const& info) { return info.param.name; });

// The list ends at the first "0000" group, so the 7, 8 and 9 after it in TwoPages are dropped. In
// EndAtLastGroup the end marker is the fifth group and no second page is requested. A refused page
// spoils the whole result, even when the pages before it were good. The bad digit does not stop
// Execute; it surfaces when the finisher runs.
INSTANTIATE_TEST_SUITE_P(
    SupportedCards, Kly36ReplyTest,
    ::testing::Values(
        Passes("TwoPages", Cards(),
               {CardPage({"0001", "0002", "0003", "0004", "0005"}), CardPage({"0006", "0000", "0007", "0008", "0009"})},
               "[1,2,3,4,5,6]"),
        Passes("EmptyList", Cards(), {CardPage({"0000"})}, "[]"),
        // Only a whole group of four zeros ends the list, not four zeros across two groups.
        Passes("ZerosAcrossGroupsAreNoEnd", Cards(),
               {CardPage({"1000", "0100", "0010", "0001", "2000"}), CardPage({"0000"})}, "[4096,256,16,1,8192]"),
        Passes("EndAtLastGroup", Cards(), {CardPage({"FFFF", "abcd", "00ff", "1234", "0000"})},
               "[65535,43981,255,4660]"),
        Fails("ErrorPacket", Cards(), {Reply("ECT")}, kCardsError, 60),
        Fails("ErrorPacketOnSecondPage", Cards(), {CardPage({"0001", "0002", "0003", "0004", "0005"}), Reply("ECT")},
              kCardsError, 60),
        Fails("BadHexDigit", Cards(), {CardPage({"00G1", "0000"})}, "Invalid hex character.", 129,
              "hexStringToUint16"),
        Fails("OtherEcho", Cards(), {Reply("RCQ")}, kCardsInvalid, 63),
        Fails("CutShort", Cards(), {Cut(CardPage({"0001", "0000"}), 23)}, kCardsInvalid, 63),
        Fails("Empty", Cards(), {Bytes{}}, kCardsInvalid, 63),
        Fails("NoCarriageReturn", Cards(),
              {CardPage({"0001", "0002", "0003", "0004", "0005"}), WithByte(CardPage({"0000"}), 23, '0')},
              kCardsInvalid, 63)),
    [](auto const& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Every byte a reply check reads matters: changing any one of them in an
// accepted reply makes the check fail with its own message and line.

struct EchoCase {
    std::string name;
    Kind kind;
    // A reply that passes unchanged. The test proves this first, since otherwise a later refusal
    // would say nothing about the changed byte.
    Bytes accepted;
    // Positions to alter one at a time. Position 23 is the carriage return, and the low positions
    // are the echoed head.
    std::vector<size_t> positions;
    std::string message;
    int line;
};

void PrintTo(EchoCase const& c, std::ostream* os) { *os << c.name; }

class Kly36EchoByteTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(Kly36EchoByteTest, EveryCheckedByteIsChecked)
{
    EchoCase const& param = GetParam();
    {
        auto command = param.kind.make();
        ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
        transport.QueueReply(param.accepted);
        command->Execute(transport);
        // An ASSERT ends the test here if the base reply is refused, because the loop below would
        // then appear to succeed for the wrong reason.
        ASSERT_NO_THROW(param.kind.finish(*command));
    }
    for (size_t position : param.positions) {
        SCOPED_TRACE("byte " + std::to_string(position));
        // A new command and transport per position. Reusing the command would leave the phrase of
        // the previous round in it.
        auto command = param.kind.make();
        ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
        // The replacement must differ from the original byte. Position 2 of "RSX05" already holds
        // 'X' and therefore becomes 'Y'; the other positions become 'X'.
        uint8_t const other = param.accepted.at(position) == 'X' ? 'Y' : 'X';
        transport.QueueReply(WithByte(param.accepted, position, other));
        command->Execute(transport);
        try {
            param.kind.finish(*command);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining positions are still
            // tried.
            ADD_FAILURE() << "expected: " << param.message;
        } catch (ProtocolException const& e) {
            EXPECT_EQ(e.GetMessage(), param.message);
            EXPECT_EQ(e.GetLine(), param.line);
            EXPECT_EQ(e.GetFunction(), "ValidateResponse");
        }
    }
}

// Bluetooth and Hardware list five head positions because their echo includes the two-digit query
// number. The numbers match those in the reply tables above.
INSTANTIATE_TEST_SUITE_P(
    Kly36, Kly36EchoByteTest,
    ::testing::Values(
        EchoCase{"Beep", Beep(2, BEEP_DURATION::Long), Reply("RL2"), {0, 1, 23}, kBeepInvalid, 68},
        EchoCase{"Volume", Volume(BeepVolume::Level2), Reply("RV2"), {0, 1, 2, 23}, kInvalid, 48},
        EchoCase{"Copy", Copy(1, 0), Reply("RR0"), {0, 1, 2, 23}, kCopyInvalid, 50},
        EchoCase{"Bluetooth", Bluetooth(1), Reply("RSX05"), {0, 1, 2, 3, 4, 23}, "Command response is invalid.", 44},
        EchoCase{"Hardware", Hardware(), Reply("RSX07"), {0, 1, 2, 3, 4, 23}, kInvalid, 48},
        EchoCase{"PartNumber", PartNumber(), Reply("RRZ"), {0, 1, 2, 23}, kInvalid, 45},
        EchoCase{"Cards", Cards(), CardPage({"0000"}), {0, 1, 2, 23}, kCardsInvalid, 63}),
    [](auto const& info) { return info.param.name; });

// An error packet of the supported cards is "E" with the echo "CT"; an "E"
// with another echo is just no page.
TEST(Kly36SupportedCardsErrorPacketTest, NeedsTheCardsEcho)
{
    for (size_t position : {1u, 2u}) {
        SCOPED_TRACE("byte " + std::to_string(position));
        ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
        transport.QueueReply(WithByte(Reply("ECT"), position, 'X'));
        VelProtocol::GetSupportedCardsWithKly36Protocol command;
        command.Execute(transport);
        try {
            command.ValidateResponse();
            ADD_FAILURE() << "expected: " << kCardsInvalid;
        } catch (ProtocolException const& e) {
            EXPECT_EQ(e.GetMessage(), kCardsInvalid);
            EXPECT_EQ(e.GetLine(), 63);
        }
    }
}

// ---------------------------------------------------------------------------
// Checks run before the exchange find nothing to check.

struct UnfinishedCase {
    // These cases hold no reply: the command is made and finished without an exchange in between.
    std::string name;
    Kind kind;
    std::string message;
    int line;
};

void PrintTo(UnfinishedCase const& c, std::ostream* os) { *os << c.name; }

class Kly36UnfinishedTest : public ::testing::TestWithParam<UnfinishedCase> {};

// Calling the checks too early must raise an ordinary ProtocolException and not read from an empty
// phrase list. The Bluetooth entry reaches the check through GetResult, and the function reported
// is ValidateResponse there too.
TEST_P(Kly36UnfinishedTest, CheckBeforeExecuteFails)
{
    auto command = GetParam().kind.make();
    try {
        GetParam().kind.finish(*command);
        FAIL() << "expected: " << GetParam().message;
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), GetParam().message);
        EXPECT_EQ(e.GetFile(), GetParam().kind.file);
        EXPECT_EQ(e.GetLine(), GetParam().line);
        EXPECT_EQ(e.GetFunction(), "ValidateResponse");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kly36, Kly36UnfinishedTest,
    ::testing::Values(
        UnfinishedCase{"Beep", Beep(1, BEEP_DURATION::Short),
                       "Response validation of Beep command cannot occur until the command is finished.", 50},
        UnfinishedCase{"Volume", Volume(BeepVolume::Level1), "SetBeeperVolume command response was empty.", 39},
        UnfinishedCase{"Copy", Copy(0, 1), kCopyInvalid, 42},
        UnfinishedCase{"Bluetooth", Bluetooth(1), "Command response is incorrect size", 37},
        UnfinishedCase{"Hardware", Hardware(), kNotAllAdded, 37},
        UnfinishedCase{"PartNumber", PartNumber(), kNotAllAdded, 39},
        UnfinishedCase{"Cards", Cards(), "GetSupportedCardsWithKly36Protocol command response was empty.", 55}),
    [](auto const& info) { return info.param.name; });

// The getters read only what the checks accepted, whether or not the caller
// ran the checks first.
TEST(Kly36GetResultTest, GettersRefuseRepliesTheChecksRefuse)
{
    ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
    // The three commands below take these replies in this order, so the order of the Execute calls
    // must follow it. They are an error packet, a reply of four bytes and an error packet of the
    // card list, which ends the paging after one request.
    transport.QueueReplies({Reply("ESX07"), Bytes{'R', 'R', 'Z', 'A'}, Reply("ECT")});

    VelProtocol::GetInstalledHardwareWithKly36Protocol hardware;
    hardware.Execute(transport);
    // ValidateResponse is left out deliberately. Without a check inside the getter, the error
    // packet would be decoded as if it held flags.
    EXPECT_THROW(hardware.GetResult(), ProtocolException);

    VelProtocol::GetPartNumberWithKly36Protocol partNumber;
    partNumber.Execute(transport);
    EXPECT_THROW(partNumber.GetResult(), ProtocolException);

    VelProtocol::GetSupportedCardsWithKly36Protocol cards;
    cards.Execute(transport);
    EXPECT_THROW(cards.GetResult(), ProtocolException);
}

// ---------------------------------------------------------------------------
// Copy directions: only three pairs exist on the wire.

TEST(Kly36CopyPairsTest, OnlyThreePairsAreSentAndEveryOtherSendsNothing)
{
    // Goes through all 16 combinations of 0 to 3, which include equal source and destination and
    // the value 3. Three have a letter, and the other 13 must be refused.
    for (uint8_t source = 0; source <= 3; ++source) {
        for (uint8_t destination = 0; destination <= 3; ++destination) {
            SCOPED_TRACE("copy " + std::to_string(source) + " to " + std::to_string(destination));
            // Stays empty for an unsupported pair, and the branch below depends on that.
            std::string letter;
            if (source == 2 && destination == 0) {
                letter = "D";
            } else if (source == 1 && destination == 0) {
                letter = "R";
            } else if (source == 0 && destination == 1) {
                letter = "W";
            }
            VelProtocol::CopyConfigurationWithKly36Protocol command(static_cast<ConfigurationLocation>(source),
                                                                    static_cast<ConfigurationLocation>(destination));
            ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
            // Queued for the unsupported pairs as well, so a command that wrongly went ahead would
            // find an answer and show up as a missing exception.
            transport.QueueReply(Reply("R" + letter + "0"));

            if (!letter.empty()) {
                command.Execute(transport);
                ASSERT_EQ(transport.Transmitted().size(), 1u);
                EXPECT_EQ(Text(transport.Transmitted()[0].data), Text(Wire("F" + letter, 21)));
                EXPECT_NO_THROW(command.ValidateResponse());
                continue;
            }
            try {
                command.Execute(transport);
                FAIL() << "expected std::invalid_argument";
            } catch (std::invalid_argument const& e) {
                EXPECT_STREQ(e.what(), "Invalid source and destination combination");
            }
            // The direction is resolved before the transport is touched, so a refused copy leaves
            // no trace on the wire.
            EXPECT_TRUE(transport.Calls().empty());
            // The reply check recomputes the direction and refuses the same way.
            command.AddResponsePhrase(Reply("RW0"));
            // The added reply is well formed, which leaves the direction as the cause of the
            // throw. It is std::invalid_argument, not ProtocolException, so a caller that catches
            // only the latter would miss it.
            EXPECT_THROW(command.ValidateResponse(), std::invalid_argument);
        }
    }
}

// ---------------------------------------------------------------------------
// Installed hardware: every flag comes from exactly one bit.

// The digits are written out per flag from the reply layout (A at 11-12, B at
// 18, C at 19-20), not derived by the mapping under test.
struct HardwareBitCase {
    // Index over both flag groups: 0 to 9 are Supported and 10 to 17 are Installed.
    int flag;
    char const* a;
    char b;
    char const* c;
};

void PrintTo(HardwareBitCase const& c, std::ostream* os) { *os << "flag " << c.flag; }

class Kly36InstalledHardwareBitTest : public ::testing::TestWithParam<HardwareBitCase> {};

// The whole flag text is compared, not just the flag in question, so a bit that also switched on a
// second flag would be noticed.
TEST_P(Kly36InstalledHardwareBitTest, EachFlagIsItsOwnBit)
{
    HardwareBitCase const& param = GetParam();
    Bytes reply = HardwareReply(param.a, param.b, param.c);
    ScriptedTransport transport(VelCommon::ProtocolType::Kly36);
    transport.QueueReply(reply);
    VelProtocol::GetInstalledHardwareWithKly36Protocol command;
    command.Execute(transport);
    command.ValidateResponse();

    std::string expected(18, '0');
    // Set before the bar is inserted, so the flag number can serve as the index. For flag 12 the
    // text becomes "0000000000|00100000"; with the bar already there, flags from 10 up would land
    // one place too early.
    expected[static_cast<size_t>(param.flag)] = '1';
    expected.insert(10, "|");
    EXPECT_EQ(FlagText(command.GetResult()), expected);
}

// C carries flags 0 to 7 from its lowest bit up, the two low bits of B carry 8 and 9, and A
// carries 10 to 17. No name generator is given, so GoogleTest numbers the cases from 0, which here
// equals the flag.
INSTANTIATE_TEST_SUITE_P(Kly36, Kly36InstalledHardwareBitTest,
                         ::testing::Values(HardwareBitCase{0, "00", '0', "01"}, HardwareBitCase{1, "00", '0', "02"},
                                           HardwareBitCase{2, "00", '0', "04"}, HardwareBitCase{3, "00", '0', "08"},
                                           HardwareBitCase{4, "00", '0', "10"}, HardwareBitCase{5, "00", '0', "20"},
                                           HardwareBitCase{6, "00", '0', "40"}, HardwareBitCase{7, "00", '0', "80"},
                                           HardwareBitCase{8, "00", '1', "00"}, HardwareBitCase{9, "00", '2', "00"},
                                           HardwareBitCase{10, "01", '0', "00"}, HardwareBitCase{11, "02", '0', "00"},
                                           HardwareBitCase{12, "04", '0', "00"}, HardwareBitCase{13, "08", '0', "00"},
                                           HardwareBitCase{14, "10", '0', "00"}, HardwareBitCase{15, "20", '0', "00"},
                                           HardwareBitCase{16, "40", '0', "00"}, HardwareBitCase{17, "80", '0', "00"}));

// ---------------------------------------------------------------------------
// Supported cards against the simulated reader: paging and its bound.

class Kly36SupportedCardsPagingTest : public ::testing::TestWithParam<size_t> {};

// Compares both the assembled list and the requests the reader saw, because a wrong page number
// could go unnoticed in the result alone.
TEST_P(Kly36SupportedCardsPagingTest, AsksPageAfterPageUntilTheEndGroup)
{
    size_t const count = GetParam();
    std::vector<uint16_t> cards;
    for (size_t i = 0; i < count; ++i) {
        // Gives distinct codes, none of them 0, which would end the list. The largest index, 133,
        // gives 4096 + 133 * 273 = 40405, which still fits in 16 bits.
        cards.push_back(static_cast<uint16_t>(0x1000 + i * 0x111));
    }
    ReaderRig rig;
    auto& reader = rig.reader;
    reader.SetSupportedCards(cards);
    auto& transport = rig.transport;
    VelProtocol::GetSupportedCardsWithKly36Protocol command;

    command.Execute(transport);
    command.ValidateResponse();

    EXPECT_EQ(command.GetResult(), cards);
    // A full last page needs one more page to carry the "0000".
    size_t const pages = count / 5 + 1;
    auto const requests = reader.Requests();
    ASSERT_EQ(requests.size(), pages);
    for (size_t page = 0; page < pages; ++page) {
        // Three letters, two hexadecimal digits and the terminating zero need exactly six
        // characters.
        char head[6];
        std::snprintf(head, sizeof head, "QCT%02X", static_cast<unsigned>(page));
        EXPECT_EQ(Text(requests[page]), Text(Wire(head, 18)));
    }
    EXPECT_EQ(reader.ErrorPackets(), 0);
}

// The counts sit on both sides of a full page. 134 cards need 27 pages, so the last request is
// "QCT1A", which decimal page numbers would not produce.
INSTANTIATE_TEST_SUITE_P(Kly36, Kly36SupportedCardsPagingTest, ::testing::Values(0, 1, 4, 5, 6, 10, 11, 134));

// The page number has two hexadecimal digits, so FF is the last page that can be asked for. Here
// Execute itself throws, and without this bound an endless list would keep it running.
TEST(Kly36SupportedCardsCapTest, StopsAfterPage255WhenTheListNeverEnds)
{
    ReaderRig rig;
    auto& reader = rig.reader;
    reader.SetEndlessCardList(true);
    auto& transport = rig.transport;
    VelProtocol::GetSupportedCardsWithKly36Protocol command;

    try {
        command.Execute(transport);
        FAIL() << "expected a ProtocolException";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(),
                  "GetSupportedCardsWithKly36Protocol received 256 pages without the end of the card list.");
        EXPECT_EQ(e.GetFile(), "GetSupportedCardsWithKly36Protocol");
        EXPECT_EQ(e.GetLine(), 69);
        EXPECT_EQ(e.GetFunction(), "NextCommandPhrase");
    }
    auto const requests = reader.Requests();
    ASSERT_EQ(requests.size(), 256u);
    // Index 26 is 0x1A, which again shows hexadecimal numbering; index 255 is the last request
    // before the command gives up.
    EXPECT_EQ(Text(requests[26]), Text(Wire("QCT1A", 18)));
    EXPECT_EQ(Text(requests[255]), Text(Wire("QCTFF", 18)));
    // The phrase of page 255 is stored before the bound is applied, so all 256 replies are still
    // in the command after the exception.
    EXPECT_EQ(command.GetResponsePhraseCount(), 256u);
}

// ---------------------------------------------------------------------------
// The hexadecimal groups.

struct HexCase {
    std::string text;
    // A negative number cannot clash with a real result, because a 16-bit value read from four
    // digits lies between 0 and 65535.
    int value; // -1: invalid character, -2: invalid length
};

void PrintTo(HexCase const& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class Kly36HexTest : public ::testing::TestWithParam<HexCase> {};

// Calls the converter directly, without a command or a transport. The two failures are told apart
// by message and by reported line, 108 for the length and 129 for a character.
TEST_P(Kly36HexTest, ReadsFourDigits)
{
    HexCase const& param = GetParam();
    if (param.value >= 0) {
        EXPECT_EQ(VelProtocol::GetSupportedCardsWithKly36Protocol::hexStringToUint16(param.text), param.value);
        return;
    }
    try {
        VelProtocol::GetSupportedCardsWithKly36Protocol::hexStringToUint16(param.text);
        FAIL() << "expected a ProtocolException";
    } catch (ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), param.value == -1 ? "Invalid hex character."
                                                    : "Invalid hex length. Hex length must be equal to 4");
        EXPECT_EQ(e.GetLine(), param.value == -1 ? 129 : 108);
        EXPECT_EQ(e.GetFunction(), "hexStringToUint16");
        EXPECT_EQ(e.GetFile(), "GetSupportedCardsWithKly36Protocol");
    }
}

// "-001" and " 001" have four characters and must still fail, although the strtol family of
// functions would accept a sign or a leading blank. The empty text counts as a wrong length, not
// as zero.
INSTANTIATE_TEST_SUITE_P(Kly36, Kly36HexTest,
                         ::testing::Values(HexCase{"0000", 0}, HexCase{"0001", 1}, HexCase{"00ff", 255},
                                           HexCase{"ABCD", 0xABCD}, HexCase{"FfFf", 0xFFFF}, HexCase{"1a2B", 0x1A2B},
                                           HexCase{"00G1", -1}, HexCase{"-001", -1}, HexCase{" 001", -1},
                                           HexCase{"", -2}, HexCase{"001", -2}, HexCase{"00001", -2}));

// ---------------------------------------------------------------------------
// The whole command set against the simulated reader.

TEST(Kly36SimulatedReaderTest, EveryCommandReachesTheReaderAndReadsItsAnswer)
{
    ReaderRig rig;
    auto& reader = rig.reader;
    reader.SetPartNumber("KLY-7000-1");
    // The same A, B and C as in the Example case of the reply table, so the flag text below must
    // be the same too.
    reader.SetInstalledHardware(0x81, 0x2, 0xF0);
    // Three cards and the end group fit on one page, so a single card request is enough here.
    reader.SetSupportedCards({0x0001, 0x00A5, 0x1F00});
    auto& transport = rig.transport;

    VelProtocol::BeepWithKly36Protocol beep(3, BEEP_DURATION::Long);
    beep.Execute(transport);
    EXPECT_NO_THROW(beep.ValidateResponse());

    VelProtocol::SetBeeperVolumeWithKly36Protocol volume(BeepVolume::Level1);
    volume.Execute(transport);
    EXPECT_NO_THROW(volume.ValidateResponse());

    VelProtocol::CopyConfigurationWithKly36Protocol copy(ConfigurationLocation::Stored2,
                                                         ConfigurationLocation::Working);
    copy.Execute(transport);
    EXPECT_NO_THROW(copy.ValidateResponse());

    VelProtocol::GetPartNumberWithKly36Protocol partNumber;
    partNumber.Execute(transport);
    partNumber.ValidateResponse();
    EXPECT_EQ(partNumber.GetResult(), "KLY-7000-1");

    VelProtocol::GetInstalledHardwareWithKly36Protocol hardware;
    hardware.Execute(transport);
    hardware.ValidateResponse();
    EXPECT_EQ(FlagText(hardware.GetResult()), "0000111101|10000001");

    VelProtocol::GetSupportedCardsWithKly36Protocol cards;
    cards.Execute(transport);
    cards.ValidateResponse();
    EXPECT_EQ(cards.GetResult(), (std::vector<uint16_t>{0x0001, 0x00A5, 0x1F00}));

    // 00 00 01 2C read with the high byte first is 300, and the characters v2.1 are 76 32 2E 31.
    // Mixing the two shows that the reply is taken as raw bytes in both halves.
    reader.SetBluetoothVersionBytes({{0x00, 0x00, 0x01, 0x2C, 'v', '2', '.', '1'}});
    // Module type 3 is not sent to the reader; it returns in the record from the constructor
    // argument.
    VelProtocol::GetBluetoothFirmwareVersionWithKly36Protocol bluetooth(static_cast<FirmwareVersionModuleType>(3));
    bluetooth.Execute(transport);
    auto const version = bluetooth.GetResult();
    EXPECT_EQ(version.VersionPart1, 300u);
    EXPECT_EQ(version.VersionPart2, 0x76322E31u);
    EXPECT_EQ(version.VersionPart3, 0u);
    EXPECT_EQ(version.FirmwareKind, 2u);
    EXPECT_EQ(version.ModuleType, 3u);

    // The results above show what the commands understood; from here on the reader's own record
    // shows what reached it. An ASSERT guards the indexing of the first beep.
    ASSERT_EQ(reader.Beeps().size(), 1u);
    EXPECT_EQ(reader.Beeps()[0].count, 3);
    EXPECT_TRUE(reader.Beeps()[0].longBeep);
    EXPECT_EQ(reader.Volume(), 1);
    EXPECT_EQ(reader.Copies(), "D");
    EXPECT_EQ(reader.ErrorPackets(), 0);
    EXPECT_EQ(transport.PendingReplies(), 0u);
}

TEST(Kly36SimulatedReaderTest, ErrorPacketsOfAReaderWithoutTheCommand)
{
    ReaderRig rig;
    auto& reader = rig.reader;
    // Prefixes of the request phrases that the commands below will send. "BS" matches the short
    // beep and "FW" the copy from Working to Stored1, so another duration or direction would not
    // be refused by these entries.
    for (char const* prefix : {"QSX07", "QCT", "BS", "BV", "FW", "QRZ", "QSX05"}) {
        reader.RefuseCommand(prefix);
    }
    auto& transport = rig.transport;

    // Generic over the callable, so a test can pass either a check or a getter. It records a
    // failure without returning, which lets the remaining commands run.
    auto expectFailure = [](auto const& check, std::string const& message) {
        try {
            check();
            ADD_FAILURE() << "expected: " << message;
        } catch (ProtocolException const& e) {
            EXPECT_EQ(e.GetMessage(), message);
        }
    };

    VelProtocol::GetInstalledHardwareWithKly36Protocol hardware;
    hardware.Execute(transport);
    // This command and the card list have a message of their own for an error packet. The others
    // report it with the same text as any other invalid reply.
    expectFailure([&] { hardware.ValidateResponse(); },
                  "Received an error packet or the reader does not support this command.");

    VelProtocol::GetSupportedCardsWithKly36Protocol cards;
    cards.Execute(transport);
    expectFailure([&] { cards.ValidateResponse(); }, kCardsError);

    VelProtocol::BeepWithKly36Protocol beep(1, BEEP_DURATION::Short);
    beep.Execute(transport);
    expectFailure([&] { beep.ValidateResponse(); }, kBeepInvalid);

    VelProtocol::SetBeeperVolumeWithKly36Protocol volume(BeepVolume::Level0);
    volume.Execute(transport);
    expectFailure([&] { volume.ValidateResponse(); }, kInvalid);

    VelProtocol::CopyConfigurationWithKly36Protocol copy(ConfigurationLocation::Working,
                                                         ConfigurationLocation::Stored1);
    copy.Execute(transport);
    expectFailure([&] { copy.ValidateResponse(); }, kCopyInvalid);

    VelProtocol::GetPartNumberWithKly36Protocol partNumber;
    partNumber.Execute(transport);
    // Goes straight to the getter, as does the Bluetooth command below, to show that an error
    // packet is refused without a prior call to ValidateResponse.
    expectFailure([&] { partNumber.GetResult(); }, kInvalid);

    VelProtocol::GetBluetoothFirmwareVersionWithKly36Protocol bluetooth(static_cast<FirmwareVersionModuleType>(0));
    bluetooth.Execute(transport);
    expectFailure([&] { bluetooth.GetResult(); }, kBluetoothInvalid);

    // One page only: an error packet ends the paging.
    EXPECT_EQ(reader.Requests().size(), 7u);
    // Seven commands, one request and one error packet apiece. The empty beep and copy records
    // below confirm that a refused command has no effect in the reader.
    EXPECT_EQ(reader.ErrorPackets(), 7);
    EXPECT_TRUE(reader.Beeps().empty());
    EXPECT_TRUE(reader.Copies().empty());
}

} // namespace
