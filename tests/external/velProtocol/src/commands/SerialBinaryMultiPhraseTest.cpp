// Multi-phrase and paged SerialBinary commands: how many phrases they send for
// what the reader answers, where paging ends, and the extended configuration
// exchanges.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "SerialBinaryTestSupport.h"
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetCardAnalyzerDataWithSerialBinaryProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"

namespace {

using namespace SerialBinaryTest;
using namespace VelProtocol;
using VelTestSupport::ScriptedTransport;

// A 128-byte image filled with 0xFF apart from four leading bytes and two closing zeros. The
// extended read table further down calls DataReply(kEmptyImage) while globals are being
// initialised, so this definition has to stay above that table: globals of one file are
// initialised from top to bottom.
Bytes const kEmptyImage = [] {
    Bytes image(128, 0xFF);
    image[0] = 0x14;
    image[1] = 0x40;
    image[2] = 0x20;
    image[3] = 0x10;
    image[126] = 0x00;
    image[127] = 0x00;
    return image;
}();

// ---------------------------------------------------------------- paging

struct PagingCase {
    std::string label;
    Run run;
    Bytes page; // answered to every phrase
    size_t frames; // phrases sent before the exchange ends
    // nullopt means the run has to finish without a failure.
    std::optional<Failure> failure;
};

// GoogleTest finds this function by argument type and prints the label when a case fails; without
// it the struct would be shown as raw bytes.
void PrintTo(PagingCase const& c, std::ostream* os) { *os << c.label; }

class SerialBinaryPagingTest : public ::testing::TestWithParam<PagingCase> { };

// The reader gives the same page to each phrase, so a run ends only when the command takes that
// page as the last one, rejects it, or reaches its own limit of 256 pages.
TEST_P(SerialBinaryPagingTest, EndsPaging)
{
    PagingCase const& c = GetParam();
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    // 400 replies are more than the 256 pages the longest cases ask for, so the script cannot run
    // dry first and hide a limit that no longer works.
    std::optional<Failure> const failure = RunWithReplies(c.run, std::vector<Bytes>(400, c.page), &transport);
    std::vector<Bytes> const frames = transport.TransmittedData();
    ASSERT_EQ(frames.size(), c.frames);
    // The page number is the low byte of the phrase count.
    for (size_t i = 0; i < frames.size(); ++i) {
        // Ends the test before the indexing below could read past a short phrase.
        ASSERT_EQ(frames[i].size(), 5u);
        // Phrases with 0x0C in byte 1 carry the page in byte 4, the others in byte 3. In the
        // longest cases i runs up to 255, so the last page byte is 0xFF and the cast drops
        // nothing.
        EXPECT_EQ(frames[i][frames[i][1] == 0x0C ? 4 : 3], static_cast<uint8_t>(i));
    }
    EXPECT_EQ(failure, c.failure);
}

// For the card list the end mark is a zero pair ahead of the status word, which starts at byte 11.
// The page 09 04 00 00 01 ends at once on bytes 2 and 3, while zeros at bytes 10 and 11 do not
// count, because byte 11 already belongs to the status. A page of only five bytes does not end
// paging either, although it holds zeros. When the limit is hit the failure comes from
// HasCommandPhrase, after 256 phrases have gone out, and not from ValidateResponse.
PagingCase const kPagingCases[] = {
    {"String that never terminates", ExchangeAndCheck<GetStringWithSerialBinaryProtocol>(GetStringIndex::String1),
        {0x0C, 0x41, 0x42}, 256,
        Failure{"The string read from the device did not end within 256 pages.", 67, "HasCommandPhrase",
            "GetStringWithSerialBinaryProtocol"}},
    {"String terminated at once", ExchangeAndCheck<GetStringWithSerialBinaryProtocol>(GetStringIndex::String1),
        {0x0C, 0x41, 0x00}, 1, std::nullopt},
    {"String error word ends paging", ExchangeAndCheck<GetStringWithSerialBinaryProtocol>(GetStringIndex::String8),
        {0x67, 0x00}, 1,
        Failure{"Provided index is invalid - out of range for Get String command", 56, "ValidateResponse",
            "GetStringWithSerialBinaryProtocol"}},
    {"Cards without end mark", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(),
        {0x09, 0x04, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x90, 0x00}, 256,
        Failure{"The supported card list read from the device did not end within 256 pages.", 45, "HasCommandPhrase",
            "GetSupportedCardsWithSerialBinaryProtocol"}},
    {"Cards pages too short for an end mark", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(),
        {0x09, 0x04, 0x00, 0x00, 0x00}, 256,
        Failure{"The supported card list read from the device did not end within 256 pages.", 45, "HasCommandPhrase",
            "GetSupportedCardsWithSerialBinaryProtocol"}},
    {"Cards end mark", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(),
        {0x09, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00}, 1, std::nullopt},
    {"Cards end mark in byte 2 and the first code", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(),
        {0x09, 0x04, 0x00, 0x00, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x90, 0x00}, 1, std::nullopt},
    {"Cards zero pair in the status word is no end mark", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(),
        {0x09, 0x04, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x00, 0x00, 0x00}, 256,
        Failure{"The supported card list read from the device did not end within 256 pages.", 45, "HasCommandPhrase",
            "GetSupportedCardsWithSerialBinaryProtocol"}},
    {"Cards silent reader", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(), {}, 1,
        Failure{"Response phrase at index 0 is empty", 56, "ValidateResponse",
            "GetSupportedCardsWithSerialBinaryProtocol"}},
    {"Cards bare status word", ExchangeAndCheck<GetSupportedCardsWithSerialBinaryProtocol>(), {0x6D, 0x00}, 1,
        Failure{"Invalid ACK data received from reader after GetSupportedCards command", 61, "ValidateResponse",
            "GetSupportedCardsWithSerialBinaryProtocol"}},
};

// GoogleTest needs distinct names within a suite, so two labels must not come out of TestName as
// the same name.
INSTANTIATE_TEST_SUITE_P(Paging, SerialBinaryPagingTest, ::testing::ValuesIn(kPagingCases),
    [](auto const& info) { return TestName(info.param.label); });

// ---------------------------------------------------------------- card analyzer

TEST(SerialBinaryCardAnalyzerTest, PhrasesFollowEachCardsBitCount)
{
    // Cards of 0, 12 and 255 bits: a header each, then 0, 1 and 4 data phrases.
    auto header = [](uint8_t type, uint8_t bits) { return Bytes{0x0C, type, 0x00, bits, 0, 0, 0, 0, 0, 0x90, 0x00}; };
    // Each data reply repeats one value eight times, which shows in the result which phrase a byte
    // came from.
    auto data = [](uint8_t fill) { return Bytes{0x0C, fill, fill, fill, fill, fill, fill, fill, fill, 0x90, 0x00}; };
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    // Replies are used up in sending order, so the data of a card has to follow its own header
    // here. 12 bits fill 2 bytes and need one phrase; 255 bits fill 32 bytes and need 32 / 8 = 4.
    transport.QueueReplies(
        {header(1, 0), header(2, 12), data(0xA1), header(3, 255), data(1), data(2), data(3), data(4)});
    GetCardAnalyzerDataWithSerialBinaryProtocol command(3, std::vector<CardAnalyzerData>(3));
    command.Execute(transport);
    command.ValidateResponse();

    // Byte 3 is the card index from 0 and byte 4 the phrase within that card: 0 asks for the
    // header, 1 and up for data. The first card has 0 bits, so 00 00 is followed directly by 01
    // 00.
    std::vector<Bytes> const expected{{0xFA, 0x0C, 0x09, 0x00, 0x00}, {0xFA, 0x0C, 0x09, 0x01, 0x00},
        {0xFA, 0x0C, 0x09, 0x01, 0x01}, {0xFA, 0x0C, 0x09, 0x02, 0x00}, {0xFA, 0x0C, 0x09, 0x02, 0x01},
        {0xFA, 0x0C, 0x09, 0x02, 0x02}, {0xFA, 0x0C, 0x09, 0x02, 0x03}, {0xFA, 0x0C, 0x09, 0x02, 0x04}};
    EXPECT_EQ(transport.TransmittedData(), expected);
    // Headers are not stored; the data replies are.
    EXPECT_EQ(command.GetResponsePhraseCount(), 5u);

    std::vector<CardAnalyzerData> const result = command.GetResult();
    // Has to hold before the records are indexed.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].CardType, 1);
    EXPECT_EQ(result[0].BitCount, 0);
    EXPECT_EQ(Bytes(result[0].Data, result[0].Data + 32), Bytes(32, 0x00));
    EXPECT_EQ(result[1].BitCount, 12);
    // 12 bits round up to 2 bytes, and these are written from the end of Data: the first byte
    // received lands at index 31, the second at 30. The other six bytes of the reply are dropped,
    // which the zero check on indexes 0 to 29 shows.
    EXPECT_EQ(result[1].Data[31], 0xA1);
    EXPECT_EQ(result[1].Data[30], 0xA1);
    EXPECT_EQ(Bytes(result[1].Data, result[1].Data + 30), Bytes(30, 0x00));
    EXPECT_EQ(result[2].BitCount, 255);
    // 32 data bytes, first received at index 31.
    for (size_t i = 0; i < 32; ++i) {
        // The first reply covers indexes 31 down to 24 with the value 1. At the other end, i = 31
        // gives 1 + 31 / 8 = 4 at index 0, the last byte of the fourth reply.
        EXPECT_EQ(result[2].Data[31 - i], static_cast<uint8_t>(1 + i / 8)) << i;
    }
}

TEST(SerialBinaryCardAnalyzerTest, UnsupportedFeatureStopsAfterFirstHeader)
{
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    std::optional<Failure> const failure = RunWithReplies(
        [](ScriptedTransport& t) {
            GetCardAnalyzerDataWithSerialBinaryProtocol command(4, std::vector<CardAnalyzerData>(4));
            // ValidateResponse is left out on purpose of the check: the failure has to come out of
            // Execute, which tests a header as soon as it arrives.
            command.Execute(t);
        },
        {{0x6D, 0x00}, {0x6D, 0x00}}, &transport);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Feature not supported for this reader.");
    // A second reply was queued, so a single phrase shows that the command stopped by itself and
    // not for lack of an answer.
    EXPECT_EQ(transport.Transmitted().size(), 1u);
}

// ---------------------------------------------------------------- extended configuration read

Bytes HeaderReply(uint8_t storage) { return {0x0A, 0x14, 0x40, 0x20, storage, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00}; }

// Builds the reply to the data phrase. A full image gives 1 + 128 + 2 = 131 bytes with the status
// word at bytes 129 and 130. Extra bytes go in before the status word, so a reply that is too long
// still ends in 90 00.
Bytes DataReply(Bytes const& image, size_t extra = 0)
{
    Bytes reply{0x0A};
    reply.insert(reply.end(), image.begin(), image.end());
    reply.insert(reply.end(), extra, 0x00);
    reply.push_back(0x90);
    reply.push_back(0x00);
    return reply;
}

TEST(SerialBinaryExtendedReadTest, ReadsHeaderThenImage)
{
    Bytes image = kEmptyImage;
    image[1] = 0x41; // one field entry
    // Bytes 4 to 7 hold the first field entry, directly behind the four leading bytes.
    image[4] = 0xCA;
    image[5] = 0x42;
    image[6] = 0x08;
    image[7] = 0x1A;
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    // The header reply has 0x40 where the image has 0x41. The field entry count of 1 expected
    // below can therefore only stem from the second reply.
    transport.QueueReplies({HeaderReply(0x10), DataReply(image)});
    GetExtendedConfigurationWithSerialBinaryProtocol command;
    command.Execute(transport);
    command.ValidateResponse();
    // The last byte of each phrase is the length asked for: 0x08 for the header, then 0x80 = 128
    // for the whole image. The replies carry just as many bytes between acknowledge and status
    // word.
    EXPECT_EQ(
        transport.TransmittedData(), (std::vector<Bytes>{{0xFA, 0x0A, 0x00, 0x00, 0x08}, {0xFA, 0x0A, 0x00, 0x00, 0x80}}));
    EXPECT_EQ(command.GetResponsePhraseCount(), 1u); // the header reply is not stored
    VelCommon::ExtendedConfiguration const configuration = command.GetResult();
    EXPECT_EQ(configuration.ToVector(), image);
    EXPECT_EQ(configuration.Header.FieldEntryCount, 1);
    // Comparing the sum, 0x22, leaves open which of the two bytes is the bit count and which the
    // start position.
    EXPECT_EQ(
        configuration.FieldEntries[0].BitCountOfField + configuration.FieldEntries[0].StartingBitPosition, 0x08 + 0x1A);
}

struct ExtendedReadCase {
    std::string label;
    std::vector<Bytes> replies;
    // 1 when the header reply is refused and the data phrase is never sent, 2 when the header
    // passed and the data reply is at fault.
    size_t frames;
    // Not optional as in PagingCase, because this table holds failing reads only.
    Failure failure;
};

void PrintTo(ExtendedReadCase const& c, std::ostream* os) { *os << c.label; }

class SerialBinaryExtendedReadFailureTest : public ::testing::TestWithParam<ExtendedReadCase> { };

TEST_P(SerialBinaryExtendedReadFailureTest, Fails)
{
    ExtendedReadCase const& c = GetParam();
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    std::optional<Failure> const failure
        = RunWithReplies(ExchangeAndCheck<GetExtendedConfigurationWithSerialBinaryProtocol>(), c.replies, &transport);
    EXPECT_EQ(transport.Transmitted().size(), c.frames);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, c.failure);
}

std::string const kReadFile = "GetExtendedConfigurationWithSerialBinaryProtocol";
// Expected when the header reply has the wrong length or status word; an empty reply ends up here
// too.
std::string const kHeaderAck
    = "Invalid ACK data received from reader for Data header while executing GetExtendedConfiguration command";
// Expected when length and status word are right but a header value is refused, for instance 0x0F
// in the storage byte, where 0x10 passes.
std::string const kHeaderData
    = "Invalid Header data received from reader while executing GetExtendedConfiguration command";
std::string const kDataAck = "Invalid ACK data received from reader after GetExtendedConfiguration command";

// A silent reader is written as an empty Bytes inside the list, so {{}} queues one empty reply and
// not zero replies. The strings above are copied into this table during initialisation and must
// stay defined before it.
ExtendedReadCase const kExtendedReadCases[] = {
    {"Storage 15 fails before the second phrase", {HeaderReply(0x0F)}, 1,
        {kHeaderData, 56, "validateAndParseHeaderResponse", kReadFile}},
    {"Version 0", {{0x0A, 0x04, 0x40, 0x20, 0x10, 0, 0, 0, 0, 0x90, 0x00}}, 1,
        {kHeaderData, 56, "validateAndParseHeaderResponse", kReadFile}},
    {"Field entry size 2", {{0x0A, 0x14, 0x20, 0x20, 0x10, 0, 0, 0, 0, 0x90, 0x00}}, 1,
        {kHeaderData, 56, "validateAndParseHeaderResponse", kReadFile}},
    {"Header acknowledge not tested, status is", {{0x0B, 0x14, 0x40, 0x20, 0x10, 0, 0, 0, 0, 0x6A, 0x82}}, 1,
        {kHeaderAck, 49, "validateAndParseHeaderResponse", kReadFile}},
    {"Header silent", {{}}, 1, {kHeaderAck, 49, "validateAndParseHeaderResponse", kReadFile}},
    {"Header 12 bytes", {{0x0A, 0x14, 0x40, 0x20, 0x10, 0, 0, 0, 0, 0x90, 0x00, 0x00}}, 1,
        {kHeaderAck, 49, "validateAndParseHeaderResponse", kReadFile}},
    {"Data silent", {HeaderReply(0x10), {}}, 2,
        {"Empty response has been received from reader for GetExtendedConfiguration command", 64, "ValidateResponse",
            kReadFile}},
    {"Data one byte long", {HeaderReply(0x10), DataReply(kEmptyImage, 1)}, 2,
        {kDataAck, 69, "ValidateResponse", kReadFile}},
    {"Data cut short",
        {HeaderReply(0x10),
            [] {
                Bytes reply = DataReply(kEmptyImage);
                // Without the second status byte 130 of 131 bytes are left.
                reply.pop_back();
                return reply;
            }()},
        2, {kDataAck, 69, "ValidateResponse", kReadFile}},
    {"Data error word",
        {HeaderReply(0x10),
            [] {
                Bytes reply = DataReply(kEmptyImage);
                // The status word follows the acknowledge and 128 image bytes, so it starts at
                // index 1 + 128 = 129.
                reply[129] = 0x6A;
                reply[130] = 0x82;
                return reply;
            }()},
        2, {kDataAck, 69, "ValidateResponse", kReadFile}},
};

INSTANTIATE_TEST_SUITE_P(ExtendedRead, SerialBinaryExtendedReadFailureTest, ::testing::ValuesIn(kExtendedReadCases),
    [](auto const& info) { return TestName(info.param.label); });

// ---------------------------------------------------------------- extended configuration write

struct HashCase {
    std::string label;
    bool firstSet;
    bool secondSet;
    // The table shows 1 forcing both hash phrases, while 0 and 2 leave the choice to the parts
    // that are set.
    uint8_t state;
    std::vector<uint8_t> hashPhraseP2; // P2 of each hash phrase sent, in order
};

void PrintTo(HashCase const& c, std::ostream* os) { *os << c.label; }

class SerialBinaryExtendedWriteTest : public ::testing::TestWithParam<HashCase> { };

TEST_P(SerialBinaryExtendedWriteTest, SendsHashPartsByState)
{
    HashCase const& c = GetParam();
    VelCommon::ExtendedConfiguration const configuration = VelCommon::ExtendedConfiguration::FromVector(kEmptyImage);
    VelCommon::HashData hash{};
    for (uint8_t i = 0; i < 16; ++i) {
        // A set part gets 0x10 to 0x1F and the second one 0x20 to 0x2F, so the two cannot be
        // mistaken for each other in the frames. A part that is not set stays zero.
        hash.FirstHashPart[i] = c.firstSet ? static_cast<uint8_t>(0x10 + i) : 0;
        hash.SecondHashPart[i] = c.secondSet ? static_cast<uint8_t>(0x20 + i) : 0;
    }
    hash.EnhanceSecurityFirmwareState = c.state;

    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    // One acknowledge for the configuration image and one for each hash phrase.
    transport.QueueReplies(std::vector<Bytes>(1 + c.hashPhraseP2.size(), Bytes{0x8A, 0x90, 0x00}));
    SetExtendedConfigurationWithSerialBinaryProtocol command(configuration, hash);
    command.Execute(transport);
    command.ValidateResponse();

    auto const sent = transport.Transmitted();
    // Has to hold before sent is indexed, here at 0 and in the loop at 1 + i.
    ASSERT_EQ(sent.size(), 1 + c.hashPhraseP2.size());
    Bytes image{0xFA, 0x8A, 0x00, 0x00, 0x80};
    image.insert(image.end(), kEmptyImage.begin(), kEmptyImage.end());
    EXPECT_EQ(sent[0].data, image);
    // The image goes out unmarked, whereas the hash phrases below must carry the secret flag.
    EXPECT_FALSE(sent[0].secret);
    for (size_t i = 0; i < c.hashPhraseP2.size(); ++i) {
        uint8_t const p2 = c.hashPhraseP2[i];
        Bytes expected{0xFA, 0x8A, 0x00, p2, 0x10};
        // P2 0x01 stands for the first part; the other value in the table, 0x11, for the second.
        uint8_t const* part = p2 == 0x01 ? hash.FirstHashPart : hash.SecondHashPart;
        expected.insert(expected.end(), part, part + 16);
        EXPECT_EQ(sent[1 + i].data, expected);
        EXPECT_TRUE(sent[1 + i].secret) << "hash phrase " << i;
        // Five leading bytes plus 16 hash bytes.
        EXPECT_EQ(sent[1 + i].length, 21u);
    }
}

// When both parts go out, 0x01 comes before 0x11. With state 1 they are sent even though neither
// part is set.
HashCase const kHashCases[] = {
    {"No hash state 0", false, false, 0, {}},
    {"No hash state 1 sends both", false, false, 1, {0x01, 0x11}},
    {"Only second part", false, true, 0, {0x11}},
    {"Only first part", true, false, 0, {0x01}},
    {"Both parts", true, true, 0, {0x01, 0x11}},
    {"State 2 counts as not enhanced", false, false, 2, {}},
};

INSTANTIATE_TEST_SUITE_P(ExtendedWrite, SerialBinaryExtendedWriteTest, ::testing::ValuesIn(kHashCases),
    [](auto const& info) { return TestName(info.param.label); });

TEST(SerialBinaryExtendedWriteCheckTest, EveryReplyMustBeExactlyAcknowledged)
{
    VelCommon::ExtendedConfiguration const configuration = VelCommon::ExtendedConfiguration::FromVector(kEmptyImage);
    VelCommon::HashData hash{};
    // State 1 makes the command send both hash parts although they are zero, so each exchange has
    // three phrases and needs three replies.
    hash.EnhanceSecurityFirmwareState = 1;
    std::string const file = "SetExtendedConfigurationWithSerialBinaryProtocol";
    Failure const ack{
        "Invalid ACK data received from reader after SetExtendedConfiguration command", 62, "ValidateResponse", file};
    // The bad reply sits in the middle, at the end and at the start in turn, so checking only one
    // of the three would be noticed. The middle one fails by a single trailing byte. Empty replies
    // share the acknowledge failure and have no message of their own.
    struct {
        std::vector<Bytes> replies;
        std::optional<Failure> failure;
    } const cases[] = {
        {{{0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00}}, std::nullopt},
        {{{0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00, 0x00}, {0x8A, 0x90, 0x00}}, ack},
        {{{0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00}, {0x8A, 0x6A, 0x82}}, ack},
        {{{0x6B, 0x00}, {0x8A, 0x90, 0x00}, {0x8A, 0x90, 0x00}}, ack},
        {{{}, {}, {}}, ack},
    };
    for (auto const& c : cases) {
        std::optional<Failure> const failure = RunWithReplies(
            [&](ScriptedTransport& t) {
                SetExtendedConfigurationWithSerialBinaryProtocol command(configuration, hash);
                command.Execute(t);
                command.ValidateResponse();
            },
            c.replies);
        EXPECT_EQ(failure, c.failure);
    }
    std::optional<Failure> const unexecuted = RunWithReplies(
        [&](ScriptedTransport&) {
            // Nothing was executed, so there are no replies to look at and a different message is
            // due.
            SetExtendedConfigurationWithSerialBinaryProtocol(configuration, hash).ValidateResponse();
        },
        {});
    EXPECT_EQ(unexecuted,
        (Failure{"No response has been received from reader after SetExtendedConfiguration command", 56,
            "ValidateResponse", file}));
}

// ---------------------------------------------------------------- copy configuration

TEST(SerialBinaryCopyConfigurationTest, WaitsBeforeReadingTheReply)
{
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> record;
    ScriptedTransport transport(VelCommon::ProtocolType::SerialBinary);
    // Bytes 2 to 5 repeat the arguments given below, 01 02 00 00, which is what the reply check
    // compares.
    transport.QueueReply({0x09, 0x00, 0x01, 0x02, 0x00, 0x00, 0x90, 0x00});
    CopyConfigurationWithSerialBinaryProtocol command(ConfigurationLocation::Stored1, ConfigurationLocation::Stored2,
        0, 0, VelTestSupport::MakeRecordingDelay(record));
    command.Execute(transport);
    command.ValidateResponse();
    // Exactly one wait is expected, and the recording delay keeps the test from really sleeping.
    EXPECT_EQ(record->Waits(), (std::vector<int>{50}));

    // Without a delay of its own the command sleeps for real.
    ScriptedTransport timed(VelCommon::ProtocolType::SerialBinary);
    timed.QueueReply({0x09, 0x00, 0x03, 0x02, 0x00, 0x00, 0x90, 0x00});
    CopyConfigurationWithSerialBinaryProtocol real(
        ConfigurationLocation::FactoryDefaults, ConfigurationLocation::Stored2, 0, 0, nullptr);
    auto const start = std::chrono::steady_clock::now();
    real.Execute(timed);
    // Only a lower bound is tested, so a slow machine cannot fail it. The steady clock is not
    // moved when the system time is set.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    real.ValidateResponse();
}

} // namespace
