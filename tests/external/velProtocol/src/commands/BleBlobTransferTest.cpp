/*
 * Drives the BLE blob read and write commands against a scripted transport and checks the frames,
 * waits, exceptions and log lines they produce. A test queues replies in the order the command
 * will consume them, runs Execute, then compares what the transport recorded. A block read is a
 * setup, a poll and 32 word exchanges; a block write is a setup, its words, a store and a poll of
 * that store. Replies are matched to requests by their place in the queue, so one exchange more or
 * less shifts everything after it. Tests that check timing inject a delay that records the waits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "RecordingTimeDelay.h"
#include "ScriptedTransport.h"
#include "TransferTestSupport.h"
#include "commands/GetBleBlobWithFeatureReportProtocol.h"
#include "commands/ProtocolException.h"
#include "commands/SetBleBlobWithFeatureReportProtocol.h"
#include "transport/TransportPayload.h"

using Bytes = std::vector<uint8_t>;
using VelCommon::BleDataType;
using VelProtocol::GetBleBlobWithFeatureReportProtocol;
using VelProtocol::ProtocolException;
using VelProtocol::SetBleBlobWithFeatureReportProtocol;
using VelTestSupport::CatchProtocol;
using VelTestSupport::ScriptedTransport;

namespace {

// Opcodes carried in the second byte of request and reply alike. The expected "Invalid response"
// messages print them as well, so their values are part of the tested text.
constexpr uint8_t kRead = 0x10;
constexpr uint8_t kWrite = 0x90;
// Equal to the 10 ms wait between a send and its receive, so a recorded list cannot tell the two
// apart by value. Tests that need to distinguish them pass 15 or 40 instead.
constexpr uint32_t kPollDelay = 10;

// Builds a full eight-byte reply whose third byte is the status; 0 lets the step go on.
// Status(kRead, 7) gives 89 10 07 and five zeros. The opcode has to be that of the command under
// test, or its header check refuses the reply.
Bytes Status(uint8_t op, uint8_t status)
{
    return {0x89, op, status, 0x00, 0x00, 0x00, 0x00, 0x00};
}

// Builds the reply to one data word read: status 0, the word's index, then the four payload bytes
// from offset 4. Those four bytes are what the read command appends to its result.
Bytes Word(uint8_t index, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return {0x89, kRead, 0x00, index, a, b, c, d};
}

// The replies of one block read that goes through at once.
void QueueCleanReadBlock(ScriptedTransport& transport, uint8_t fill)
{
    transport.QueueReply(Status(kRead, 0)); // setup
    transport.QueueReply(Status(kRead, 0)); // poll
    // Indexes run from 1 to 32, matching the index byte of the requests, and 32 words of 4 bytes
    // make a 128-byte block. The bytes differ within a word, so a swap shows up: fill 2 and index
    // 1 give 02 01 02 FE. The fill marks which block the word came from.
    for (uint8_t i = 1; i <= 32; ++i) {
        transport.QueueReply(Word(i, fill, i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(~i)));
    }
}

// Queues success for a whole block write: 35 replies for 32 words, 7 for the four-word key. The
// count leaves no room for retries; a test that scripts a transient status queues its replies by
// hand.
void QueueCleanWriteBlock(ScriptedTransport& transport, uint32_t words)
{
    for (uint32_t i = 0; i < words + 3; ++i) { // setup, words, store, poll
        transport.QueueReply(Status(kWrite, 0));
    }
}

// Gives each test a fresh transport and wait record, since gtest builds a new fixture object per
// test. A test queues on transport_, hands Delay() to the command, executes, then reads both back.
class BleTransfer : public ::testing::Test {
protected:
    // Ties a new recording delay to waits_ and passes ownership of the delay to the command. The
    // shared record stays readable through the fixture afterwards.
    std::unique_ptr<VelCommon::TimeDelay> Delay() { return VelTestSupport::MakeRecordingDelay(waits_); }

    // Dereferences waits_, which is null until Delay() has been called, so tests that pass a null
    // delay to the command must not call this.
    std::vector<int> Waits() const { return waits_->Waits(); }

    ScriptedTransport transport_;
    // Shared because the delay belongs to the command while the test still needs the recorded
    // values.
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits_;
};

// Covers the longest clean read: three blocks of 34 exchanges, whose words must be joined in order
// into 3 x 32 x 4 = 384 bytes.
TEST_F(BleTransfer, ReadsThreeDataBlocksFromSectionsZeroToTwo)
{
    // The block number doubles as the fill byte, so a block read twice or out of order would
    // change the expected data.
    for (uint8_t b = 0; b < 3; ++b) {
        QueueCleanReadBlock(transport_, b);
    }
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Data, kPollDelay, 100, Delay());
    command.Execute(transport_);
    ASSERT_NO_THROW(command.ValidateResponse());

    auto const sent = transport_.TransmittedData();
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(sent.size(), 3u * 34u);
    std::vector<int> expectedWaits;
    Bytes expectedData;
    for (uint8_t b = 0; b < 3; ++b) {
        // Start of this block's frames: 0, 34 and 68. Offset 0 is the setup, 1 the poll, and 2 to
        // 33 are words 1 to 32.
        size_t const at = b * 34u;
        EXPECT_EQ(sent[at], (Bytes{0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, b}));
        // The poll repeats the setup frame with the top bit set in the section byte, so section 2
        // is polled as 0x82.
        EXPECT_EQ(sent[at + 1], (Bytes{0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, static_cast<uint8_t>(b | 0x80)}));
        EXPECT_EQ(sent[at + 2], (Bytes{0x89, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
        EXPECT_EQ(sent[at + 33], (Bytes{0x89, 0x10, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00}));
        // Setup exchange, the pause before the first poll, then the poll exchange. The 32 word
        // exchanges below add 10 ms apiece and nothing between them.
        expectedWaits.insert(expectedWaits.end(), {10, 30, 10});
        for (uint8_t i = 1; i <= 32; ++i) {
            expectedWaits.push_back(10);
            expectedData.insert(expectedData.end(), {b, i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(~i)});
        }
    }
    EXPECT_EQ(Waits(), expectedWaits);
    EXPECT_EQ(command.GetResult(), expectedData);
    for (auto const& p : transport_.Transmitted()) {
        EXPECT_EQ(p.reportType, 3);
        EXPECT_FALSE(p.secret) << "BLE data sections are not key material";
    }
    // Replies are requested at the full eight-byte frame size, whichever step they belong to.
    for (uint16_t const length : transport_.ReceiveLengths()) {
        EXPECT_EQ(length, 8);
    }
}

// A key is one block read from section 0x10, polled as 0x90. Setup and poll carry no key bytes and
// stay loggable, while the word requests must be flagged secret.
TEST_F(BleTransfer, KeyReadUsesSectionSixteenAndHidesTheWords)
{
    QueueCleanReadBlock(transport_, 0xAA);
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, kPollDelay, 100, Delay());
    command.Execute(transport_);
    command.ValidateResponse();
    auto const transmitted = transport_.Transmitted();
    ASSERT_EQ(transmitted.size(), 34u);
    EXPECT_EQ(transmitted[0].data, (Bytes{0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, 0x10}));
    EXPECT_EQ(transmitted[1].data, (Bytes{0x89, 0x10, 0x00, 0x00, 0x10, 0x01, 0x00, 0x90}));
    EXPECT_FALSE(transmitted[0].secret);
    EXPECT_FALSE(transmitted[1].secret);
    // Frames 0 and 1 are the setup and the poll, so frame i asks for word i - 1; the failure text
    // uses that number.
    for (size_t i = 2; i < transmitted.size(); ++i) {
        EXPECT_TRUE(transmitted[i].secret) << "word " << i - 1;
    }
    EXPECT_EQ(command.GetResult().size(), 128u);
}

// The refusal comes from the constructor, before Execute could touch a transport. The expected
// file, line and function are part of the exception's contract here, so a change to those values
// in a command has to be matched in these tests.
TEST_F(BleTransfer, RefusedDataTypesSendNothing)
{
    auto const writeOnly = CatchProtocol([&] { GetBleBlobWithFeatureReportProtocol(BleDataType::UnencryptedKey, 10, 100, nullptr); });
    EXPECT_EQ(writeOnly.GetMessage(), "GetBleBlob does not support UnencryptedKey; Section 4 of the protocol is write-only");
    EXPECT_EQ(writeOnly.GetFile(), "GetBleBlobWithFeatureReportProtocol");
    EXPECT_EQ(writeOnly.GetLine(), 29);
    EXPECT_EQ(writeOnly.GetFunction(), "GetBleBlobWithFeatureReportProtocol");

    // Values outside the supported types, reached by a cast. The number is printed in decimal, so
    // 0xFF appears as 255. The write gets 128 bytes, a size valid for a key, yet the message
    // expected is the one about the type.
    for (uint8_t const type : {0, 4, 0xFF}) {
        auto const read = CatchProtocol(
            [&] { GetBleBlobWithFeatureReportProtocol(static_cast<BleDataType>(type), 10, 100, nullptr); });
        EXPECT_EQ(read.GetMessage(), "GetBleBlob does not support BLE data type " + std::to_string(type));
        auto const write = CatchProtocol(
            [&] { SetBleBlobWithFeatureReportProtocol(static_cast<BleDataType>(type), Bytes(128), 10, 100, nullptr); });
        EXPECT_EQ(write.GetMessage(), "SetBleBlob does not support BLE data type " + std::to_string(type));
        EXPECT_EQ(write.GetFile(), "SetBleBlobWithFeatureReportProtocol");
    }
    EXPECT_TRUE(transport_.Calls().empty());
}

// Sizes must match exactly: 384 bytes for Data, 128 for Key and 16 for UnencryptedKey. The cases
// try one byte too few, one too many, and the two key sizes swapped, and the constructor is what
// throws.
TEST_F(BleTransfer, WriteNeedsExactlyTheSectionSize)
{
    struct Case {
        BleDataType type;
        size_t size;
        int total;
    };
    for (Case const c : {Case{BleDataType::Data, 383, 384}, Case{BleDataType::Data, 385, 384},
                         Case{BleDataType::Key, 16, 128}, Case{BleDataType::UnencryptedKey, 128, 16}}) {
        auto const e = CatchProtocol([&] { SetBleBlobWithFeatureReportProtocol(c.type, Bytes(c.size), 10, 100, nullptr); });
        EXPECT_EQ(e.GetMessage(), "Data size must be " + std::to_string(c.total) + " bytes for the specified BLE data type");
        EXPECT_EQ(e.GetLine(), 50);
        EXPECT_EQ(e.GetFunction(), "SetBleBlobWithFeatureReportProtocol");
    }
}

// Sixteen bytes make four words, so the block is seven frames: setup, words 1 to 4, store and
// store poll.
TEST_F(BleTransfer, UnencryptedKeyWriteSendsFourWordsToSectionFour)
{
    QueueCleanWriteBlock(transport_, 4);
    Bytes key(16);
    for (size_t i = 0; i < key.size(); ++i) {
        // Consecutive values from 0xA0 to 0xAF make each byte's position visible: word 1 must hold
        // A0 to A3 and word 4 AC to AF.
        key[i] = static_cast<uint8_t>(0xA0 + i);
    }
    SetBleBlobWithFeatureReportProtocol command(BleDataType::UnencryptedKey, key, kPollDelay, 100, Delay());
    command.Execute(transport_);

    auto const transmitted = transport_.Transmitted();
    ASSERT_EQ(transmitted.size(), 7u);
    // The seventh byte equals the block's length in bytes: 0x10 for these 16 bytes, 0x80 for the
    // 128-byte blocks of a Data write.
    EXPECT_EQ(transmitted[0].data, (Bytes{0x89, 0x90, 0x00, 0x00, 0x11, 0x01, 0x10, 0x04}));
    EXPECT_EQ(transmitted[1].data, (Bytes{0x89, 0x90, 0x00, 0x01, 0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(transmitted[4].data, (Bytes{0x89, 0x90, 0x00, 0x04, 0xAC, 0xAD, 0xAE, 0xAF}));
    // The store uses index 0xFF where words use 1 and up, and ends with the section number. Its
    // poll is the same frame with the top bit of that last byte set, 0x04 becoming 0x84.
    EXPECT_EQ(transmitted[5].data, (Bytes{0x89, 0x90, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x04}));
    EXPECT_EQ(transmitted[6].data, (Bytes{0x89, 0x90, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x84}));
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_TRUE(transmitted[i].secret) << "key word " << i;
    }
    EXPECT_FALSE(transmitted[0].secret);
    EXPECT_FALSE(transmitted[5].secret);
    // Six exchanges, the pause before the store poll, the poll, the final pause.
    EXPECT_EQ(Waits(), (std::vector<int>{10, 10, 10, 10, 10, 10, 100, 10, 100}));
}

// Splits 384 bytes into three blocks of 35 frames for sections 0 to 2, with a 100 ms pause after
// each block's store poll.
TEST_F(BleTransfer, DataWriteSendsThreeBlocksWithPausesBetween)
{
    for (int b = 0; b < 3; ++b) {
        QueueCleanWriteBlock(transport_, 32);
    }
    Bytes data(384);
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern wraps at 256, so the third block repeats the bytes of the first. The section
        // number in the setup, store and poll frames is what tells those two apart.
        data[i] = static_cast<uint8_t>(i);
    }
    SetBleBlobWithFeatureReportProtocol command(BleDataType::Data, data, kPollDelay, 100, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    ASSERT_EQ(sent.size(), 3u * 35u);
    std::vector<int> expected;
    for (uint8_t b = 0; b < 3; ++b) {
        size_t const at = b * 35u;
        EXPECT_EQ(sent[at], (Bytes{0x89, 0x90, 0x00, 0x00, 0x11, 0x01, 0x80, b}));
        // First data byte of the block after the same wrap: 0, 128, then 256 cut down to 0.
        uint8_t const first = static_cast<uint8_t>(b * 128);
        EXPECT_EQ(sent[at + 1], (Bytes{0x89, 0x90, 0x00, 0x01, first, static_cast<uint8_t>(first + 1),
                                       static_cast<uint8_t>(first + 2), static_cast<uint8_t>(first + 3)}));
        EXPECT_EQ(sent[at + 33], (Bytes{0x89, 0x90, 0x00, 0xFF, 0x00, 0x00, 0x00, b}));
        EXPECT_EQ(sent[at + 34], (Bytes{0x89, 0x90, 0x00, 0xFF, 0x00, 0x00, 0x00, static_cast<uint8_t>(b | 0x80)}));
        // The pause lies between blocks, so it is added before blocks 1 and 2; the one after the
        // last block follows the loop.
        if (b > 0) {
            expected.push_back(100);
        }
        // 34 exchanges for the setup, 32 words and the store, then 100 ms before the store is
        // polled, then the poll itself.
        expected.insert(expected.end(), 34, 10);
        expected.insert(expected.end(), {100, 10});
    }
    expected.push_back(100);
    EXPECT_EQ(Waits(), expected);
}

// Statuses 7, 11 and 0x30 are retried for a setup. Three failures use up the allowed retries and
// the fourth send succeeds, so this sits right at the limit that the next test crosses.
TEST_F(BleTransfer, TransientStatusIsRetriedTwentyFiveMillisecondsApart)
{
    transport_.QueueReplies({Status(kRead, 7), Status(kRead, 11), Status(kRead, 0x30), Status(kRead, 0)});
    transport_.QueueReply(Status(kRead, 0));
    for (uint8_t i = 1; i <= 32; ++i) {
        transport_.QueueReply(Word(i, 1, 2, 3, 4));
    }
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, kPollDelay, 100, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i], sent[0]) << "the setup is sent again unchanged";
    }
    auto const waits = Waits();
    ASSERT_GE(waits.size(), 9u);
    // Four setup exchanges separated by three 25 ms pauses, then the usual 30 ms and the poll. The
    // remaining word waits are left out.
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 9), (std::vector<int>{10, 25, 10, 25, 10, 25, 10, 30, 10}));
}

// One send plus three retries is the limit. The wait list ends with an exchange, not with 25,
// because nothing is sent after the fourth failure.
TEST_F(BleTransfer, FourTransientStatusesFailTheStep)
{
    transport_.QueueReplies({Status(kRead, 11), Status(kRead, 11), Status(kRead, 11), Status(kRead, 11)});
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, kPollDelay, 100, Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Transient error persisted after 3 retries during GetBleBlob read setup. The reader may "
                              "not have a BLE module installed.");
    EXPECT_EQ(e.GetLine(), 177);
    EXPECT_EQ(e.GetFunction(), "SendWithRetry");
    EXPECT_EQ(transport_.Transmitted().size(), 4u);
    EXPECT_EQ(Waits(), (std::vector<int>{10, 25, 10, 25, 10, 25, 10}));
}

// One status that must end the transfer without a retry. The two line numbers differ because the
// read and write commands report from their own sources.
struct FatalCase {
    uint8_t status;
    char const* prefix;
    int readLine;
    int writeLine;
};

// Names the case in gtest's output, which would otherwise dump the struct's raw bytes. It must
// stay in FatalCase's namespace to be found by argument-dependent lookup, and the cast keeps the
// status from printing as a character.
void PrintTo(FatalCase const& c, std::ostream* os) { *os << "status " << static_cast<int>(c.status); }

// Adds the parameter to the BLE fixture, so these tests use the same transport and wait record as
// the others.
class FatalStatus : public BleTransfer, public ::testing::WithParamInterface<FatalCase> {};

// Hits the read on its first data word and the write on its setup, so the step name in the message
// changes along with the command. The frame counts, 3 and 1, show that nothing was sent after the
// bad status.
TEST_P(FatalStatus, FailsAtOnceWithoutRetry)
{
    FatalCase const& c = GetParam();
    transport_.QueueReplies({Status(kRead, 0), Status(kRead, 0), Status(kRead, c.status)});
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, kPollDelay, 100, Delay());
    auto const e = CatchProtocol([&] { read.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), std::string(c.prefix) + "GetBleBlob read data index 1");
    EXPECT_EQ(e.GetFile(), "GetBleBlobWithFeatureReportProtocol");
    EXPECT_EQ(e.GetLine(), c.readLine);
    EXPECT_EQ(e.GetFunction(), "CheckResponseCode");
    EXPECT_EQ(transport_.Transmitted().size(), 3u);

    ScriptedTransport writeTransport;
    writeTransport.QueueReply(Status(kWrite, c.status));
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, nullptr);
    auto const w = CatchProtocol([&] { write.Execute(writeTransport); });
    EXPECT_EQ(w.GetMessage(), std::string(c.prefix) + "SetBleBlob write config params");
    EXPECT_EQ(w.GetFile(), "SetBleBlobWithFeatureReportProtocol");
    EXPECT_EQ(w.GetLine(), c.writeLine);
    EXPECT_EQ(writeTransport.Transmitted().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FatalStatus,
                         ::testing::Values(FatalCase{4, "Previous operation interrupted during ", 209, 221},
                                           FatalCase{5, "I/O error during ", 210, 222},
                                           FatalCase{12, "Out of memory during ", 211, 223},
                                           FatalCase{22, "Invalid argument during ", 212, 224}));

// Replies are checked for length first and then for the command and opcode bytes. Two bytes are
// too short, while the three-byte reply gets as far as the header check and fails on 0x88.
TEST_F(BleTransfer, ShortOrForeignRepliesAreRefused)
{
    struct Case {
        Bytes reply;
        std::string readMessage;
        int readLine;
        int writeLine;
    };
    std::vector<Case> const cases{
        {{0x89, kRead}, "Response too short during GetBleBlob read setup", 186, 198},
        {{}, "Response too short during GetBleBlob read setup", 186, 198},
        {{0x88, kRead, 0x00}, "Invalid response during GetBleBlob read setup: expected command 0x89 and opcode 0x10 "
                              "but got 0x88 0x10. The reader may not support this command.", 201, 213},
        {{0x89, 0x11, 0x00, 0, 0, 0, 0, 0}, "Invalid response during GetBleBlob read setup: expected command 0x89 "
                                            "and opcode 0x10 but got 0x89 0x11. The reader may not support this "
                                            "command.", 201, 213},
    };
    for (auto const& c : cases) {
        ScriptedTransport readTransport;
        readTransport.QueueReply(c.reply);
        GetBleBlobWithFeatureReportProtocol read(BleDataType::Data, kPollDelay, 100, nullptr);
        auto const e = CatchProtocol([&] { read.Execute(readTransport); });
        EXPECT_EQ(e.GetMessage(), c.readMessage);
        EXPECT_EQ(e.GetLine(), c.readLine);

        ScriptedTransport writeTransport;
        Bytes reply = c.reply;
        // Turns a read opcode into the write one so the write command meets the same fault as the
        // read did. Without this, the short reply aside, the header could be refused for its
        // opcode instead. The 0x11 reply stays as it is, being foreign to both commands.
        if (reply.size() >= 2 && reply[1] == kRead) {
            reply[1] = kWrite;
        }
        writeTransport.QueueReply(reply);
        SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, nullptr);
        auto const w = CatchProtocol([&] { write.Execute(writeTransport); });
        EXPECT_EQ(w.GetLine(), c.writeLine) << w.GetMessage();
        EXPECT_NE(w.GetMessage().find("SetBleBlob write config params"), std::string::npos) << w.GetMessage();
    }
}

// The reply would be valid for a read, so this shows that the write command compares against its
// own opcode and reports both values.
TEST_F(BleTransfer, WriteHeaderMismatchNamesTheWriteOpcode)
{
    transport_.QueueReply({0x89, 0x10, 0x00, 0, 0, 0, 0, 0});
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, nullptr);
    auto const e = CatchProtocol([&] { write.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Invalid response during SetBleBlob write config params: expected command 0x89 and "
                              "opcode 0x90 but got 0x89 0x10. The reader may not support this command.");
}

// The reply's header and status are good, but it stops after the index byte. Three bytes suffice
// for a status check; a data word needs the four bytes from offset 4 as well.
TEST_F(BleTransfer, DataWordReplyWithoutItsWordIsRefused)
{
    transport_.QueueReplies({Status(kRead, 0), Status(kRead, 0), {0x89, kRead, 0x00, 0x01}});
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, kPollDelay, 100, nullptr);
    auto const e = CatchProtocol([&] { read.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Response too short during GetBleBlob read data index 1");
}

// Poll replies for one setup: `statuses`, then whatever follows.
void QueuePollStatuses(ScriptedTransport& transport, std::vector<uint8_t> const& statuses)
{
    // Built with kRead, so these replies fit the read command's polls and not a store poll.
    for (uint8_t const s : statuses) {
        transport.QueueReply(Status(kRead, s));
    }
}

std::vector<uint8_t> Repeat(uint8_t status, size_t count)
{
    // The parentheses select the count-and-value constructor; braces would be taken as a list of
    // elements.
    return std::vector<uint8_t>(count, status);
}

// Ten non-busy failures in a row count as a storm, and status 11, busy, restarts the count. Here 9
// sevens, one 11 and 9 more sevens give 19 failures with no run of ten, so the twentieth poll
// succeeds on the first setup.
TEST_F(BleTransfer, BusyReplyBreaksAPollStorm)
{
    transport_.QueueReply(Status(kRead, 0)); // setup
    auto statuses = Repeat(7, 9);
    statuses.push_back(11);
    auto const more = Repeat(7, 9);
    statuses.insert(statuses.end(), more.begin(), more.end());
    statuses.push_back(0);
    QueuePollStatuses(transport_, statuses);
    for (uint8_t i = 1; i <= 32; ++i) {
        transport_.QueueReply(Word(i, 0, 0, 0, 0));
    }
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, kPollDelay, 100, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    EXPECT_EQ(sent.size(), 1u + 20u + 32u) << "one setup, twenty polls, the words";
    auto const waits = Waits();
    // setup exchange, the setup pause, then per failed poll the exchange and the poll delay.
    ASSERT_GE(waits.size(), 2u + 40u);
    EXPECT_EQ(waits[1], 30);
    // Failed poll i occupies two entries: for i = 0 these are waits[2], the exchange, and
    // waits[3], the poll delay.
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(waits[2 + 2 * i], 10);
        EXPECT_EQ(waits[3 + 2 * i], static_cast<int>(kPollDelay));
    }
}

// A full run of ten ends the polling early and starts over from the setup, after which one good
// poll is enough to go on to the words.
TEST_F(BleTransfer, TenFailuresInARowResendTheSetup)
{
    transport_.QueueReply(Status(kRead, 0));
    QueuePollStatuses(transport_, Repeat(7, 10));
    transport_.QueueReply(Status(kRead, 0)); // second setup
    QueuePollStatuses(transport_, {0});
    for (uint8_t i = 1; i <= 32; ++i) {
        transport_.QueueReply(Word(i, 0, 0, 0, 0));
    }
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, kPollDelay, 100, Delay());
    command.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    ASSERT_EQ(sent.size(), 1u + 10u + 1u + 1u + 32u);
    // Index 0 is the first setup and 1 to 10 are the failed polls, which puts the repeated setup
    // at 11.
    EXPECT_EQ(sent[11], sent[0]) << "the setup is sent again after the storm";
    auto const waits = Waits();
    // After the tenth failed poll: no poll delay, the 30 ms re-send pause, then the second setup.
    // setup(10) 30 | 9 x (10, pollDelay) | 10 | 30 | setup 10 | 30 | poll 10
    std::vector<int> expected{10, 30};
    for (int i = 0; i < 9; ++i) {
        expected.insert(expected.end(), {10, static_cast<int>(kPollDelay)});
    }
    expected.insert(expected.end(), {10, 30, 10, 30, 10});
    ASSERT_GE(waits.size(), expected.size());
    // Compares the leading waits up to the successful poll; the word exchanges that follow are
    // covered elsewhere.
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + static_cast<long>(expected.size())), expected);
}

// The setup may be repeated three times, so the fourth storm is final. Each round takes 1 setup
// and 10 polls, giving 44 frames, and an empty reply queue shows that no further round was begun.
TEST_F(BleTransfer, FourStormsGiveUp)
{
    for (int r = 0; r < 4; ++r) {
        transport_.QueueReply(Status(kRead, 0));
        QueuePollStatuses(transport_, Repeat(3, 10));
    }
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Data, kPollDelay, 100, Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "GetBleBlob read poll: poll storm persisted after 3 setup retries. The reader may not "
                              "have a BLE module installed.");
    EXPECT_EQ(e.GetLine(), 104);
    EXPECT_EQ(e.GetFunction(), "ReadBlock");
    EXPECT_EQ(transport_.Transmitted().size(), 44u);
    EXPECT_EQ(transport_.PendingReplies(), 0u);
}

// Busy replies use up poll attempts even though they do not count toward a storm, so five of them
// exhaust a limit of 5. The 40 ms delay can be told from the 10 ms exchange, and it follows the
// fifth failure too, before the timeout is thrown.
TEST_F(BleTransfer, PollTimesOutAfterTheMaximumAttempts)
{
    transport_.QueueReply(Status(kRead, 0));
    QueuePollStatuses(transport_, Repeat(11, 5));
    GetBleBlobWithFeatureReportProtocol command(BleDataType::Key, 40, 5, Delay());
    auto const e = CatchProtocol([&] { command.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Polling timed out after 5 attempts during GetBleBlob read poll. The reader may not "
                              "have a BLE module installed.");
    EXPECT_EQ(e.GetLine(), 269);
    EXPECT_EQ(e.GetFunction(), "PollUntilReady");
    EXPECT_EQ(Waits(), (std::vector<int>{10, 30, 10, 40, 10, 40, 10, 40, 10, 40, 10, 40}));
}

// With a limit of 0 the poll loop is skipped and the timeout reports 0 attempts. The read stops
// after its setup. The write still sends its words and store first, leaving the queued poll reply
// unused.
TEST_F(BleTransfer, NoPollAttemptsTimesOutWithoutPolling)
{
    transport_.QueueReply(Status(kRead, 0));
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, kPollDelay, 0, nullptr);
    auto const e = CatchProtocol([&] { read.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Polling timed out after 0 attempts during GetBleBlob read poll. The reader may not "
                              "have a BLE module installed.");
    EXPECT_EQ(transport_.Transmitted().size(), 1u);

    ScriptedTransport writeTransport;
    QueueCleanWriteBlock(writeTransport, 32);
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 0, nullptr);
    auto const w = CatchProtocol([&] { write.Execute(writeTransport); });
    EXPECT_EQ(w.GetMessage(), "Polling timed out after 0 attempts during SetBleBlob store poll. The reader may not "
                              "have a BLE module installed.");
    EXPECT_EQ(w.GetLine(), 256);
    EXPECT_EQ(writeTransport.Transmitted().size(), 34u) << "setup, 32 words and the store; no poll";
}

// Fifteen failures with status 7 in a row would count as a storm in a read. The store poll just
// keeps trying up to its limit: 34 frames before it, then 15 failed polls and the good one.
TEST_F(BleTransfer, WriteStorePollHasNoStormRule)
{
    // Setup, 32 words and the store.
    for (int i = 0; i < 34; ++i) {
        transport_.QueueReply(Status(kWrite, 0));
    }
    for (int i = 0; i < 15; ++i) {
        transport_.QueueReply(Status(kWrite, 7));
    }
    transport_.QueueReply(Status(kWrite, 0));
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, Delay());
    ASSERT_NO_THROW(write.Execute(transport_));
    EXPECT_EQ(transport_.Transmitted().size(), 34u + 16u);
}

// The transfers run through their own Execute, so the phrase-by-phrase operations throw if called
// directly.
TEST_F(BleTransfer, PhraseOperationsAreNotForTheLoop)
{
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Data, kPollDelay, 100, nullptr);
    auto const e = CatchProtocol([&] { read.HasCommandPhrase(); });
    EXPECT_EQ(e.GetMessage(), "GetBleBlob uses Execute() override; HasCommandPhrase() should not be called directly");
    EXPECT_EQ(e.GetLine(), 311);
    EXPECT_EQ(CatchProtocol([&] { read.ExpectsResponsePhrase(); }).GetLine(), 329);
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, nullptr);
    auto const w = CatchProtocol([&] { write.NextCommandPhrase(); });
    EXPECT_EQ(w.GetMessage(), "SetBleBlob uses Execute() override; NextCommandPhrase() should not be called directly");
    EXPECT_EQ(w.GetLine(), 299);
    EXPECT_EQ(CatchProtocol([&] { write.AddResponsePhrase({}); }).GetLine(), 305);
}

// Called without Execute, so the result is still empty and the check reports 0 of the 384 bytes
// that a Data read needs.
TEST_F(BleTransfer, ValidateResponseNeedsTheWholeSection)
{
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Data, kPollDelay, 100, nullptr);
    auto const e = CatchProtocol([&] { read.ValidateResponse(); });
    EXPECT_EQ(e.GetMessage(), "GetBleBlob expected 384 bytes but got 0");
    EXPECT_EQ(e.GetLine(), 295);
}

// The debug lines of the retries, polls and storms, exactly and in order; a
// child program because the channel levels are read when the library loads.
std::vector<std::string> BleLogLines(std::string const& level)
{
    // The level is set in the child's environment, so each call gets a process that reads it
    // afresh, and this process's own logging configuration has no effect on the result.
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("ble_transfer_log_child"), {},
                                                 {{"VEL_PROTOCOL_LOG_LEVEL", level}}, ".");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) {
        // Past the time stamp and the logger's name: the level, the channel, the text.
        size_t const name = line.find("[VEL] ");
        if (line.find("BleBlob") != std::string::npos && name != std::string::npos) {
            // Skips the six characters of "[VEL] " so that the varying time stamp is gone and
            // whole lines can be compared.
            lines.push_back(line.substr(name + 6));
        }
    }
    return lines;
}

// The expected lines follow one scripted read and write in the child. Attempt numbers restart at 1
// after a setup is sent again, and the success lines count the retries made, not the sends.
TEST(BleTransferLog, RetriesPollsAndStormsAreLoggedAtDebugLevel)
{
    std::vector<std::string> expected{
        "[debug] [PROTOCOL] GetBleBlob read setup: transient error rc=0x07 on attempt 1/4, retrying in 25ms",
        "[debug] [PROTOCOL] GetBleBlob read setup: succeeded after 1 retry(ies)",
        "[debug] [PROTOCOL] GetBleBlob read poll: poll rc=0x0B on attempt 1/100, retrying in 10ms",
    };
    // Nine lines for attempts 2 to 10. Attempt 1 was busy and does not count, so attempt 11 is the
    // tenth failure in a row and logs the storm line instead of a retry.
    for (int attempt = 2; attempt <= 10; ++attempt) {
        expected.push_back("[debug] [PROTOCOL] GetBleBlob read poll: poll rc=0x03 on attempt " + std::to_string(attempt) +
                           "/100, retrying in 10ms");
    }
    std::vector<std::string> const rest{
        "[debug] [PROTOCOL] GetBleBlob read poll: poll storm detected (10 consecutive non-busy failures, last rc=0x03), "
        "bailing out for setup re-send",
        "[debug] [PROTOCOL] GetBleBlob read poll: poll storm detected, re-sending setup (attempt 1/4)",
        "[debug] [PROTOCOL] GetBleBlob read poll: poll rc=0x0B on attempt 1/100, retrying in 10ms",
        "[debug] [PROTOCOL] GetBleBlob read poll: poll ready after 1 extra attempt(s)",
        "[debug] [PROTOCOL] GetBleBlob read data index 1: transient error rc=0x0A on attempt 1/4, retrying in 25ms",
        "[debug] [PROTOCOL] GetBleBlob read data index 1: succeeded after 1 retry(ies)",
        "[debug] [PROTOCOL] SetBleBlob write data index 2: transient error rc=0x30 on attempt 1/4, retrying in 25ms",
        "[debug] [PROTOCOL] SetBleBlob write data index 2: transient error rc=0x30 on attempt 2/4, retrying in 25ms",
        "[debug] [PROTOCOL] SetBleBlob write data index 2: succeeded after 2 retry(ies)",
        "[debug] [PROTOCOL] SetBleBlob store poll: poll rc=0x07 on attempt 1/100, retrying in 40ms",
        "[debug] [PROTOCOL] SetBleBlob store poll: poll ready after 1 extra attempt(s)",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(BleLogLines("debug"), expected);
    // At info level the same transfers must leave no line behind, which shows that none of these
    // messages is logged above debug.
    EXPECT_TRUE(BleLogLines("info").empty()) << "the transfer's lines are debug lines";
}

// Mixes a retried word with a store that is busy twice over. The 38 frames are the setup, word 1
// twice, words 2 to 32, the store and three polls.
TEST_F(BleTransfer, WriteRetriesAndPollsWaitTheirPauses)
{
    transport_.QueueReplies({Status(kWrite, 0), Status(kWrite, 0x30), Status(kWrite, 0)}); // setup, word 1 retried
    for (int i = 2; i <= 32; ++i) {
        transport_.QueueReply(Status(kWrite, 0));
    }
    transport_.QueueReply(Status(kWrite, 0));                                            // store
    transport_.QueueReplies({Status(kWrite, 11), Status(kWrite, 7), Status(kWrite, 0)}); // store poll
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), 40, 100, Delay());
    write.Execute(transport_);
    auto const sent = transport_.TransmittedData();
    ASSERT_EQ(sent.size(), 38u);
    EXPECT_EQ(sent[1], sent[2]) << "the word is sent again unchanged";
    std::vector<int> expected{10, 10, 25};
    expected.insert(expected.end(), 33, 10); // word 1 again, words 2 to 32, the store
    // 100 ms before the first store poll, 40 ms after each of the two failed polls, then the good
    // poll and the closing 100 ms.
    expected.insert(expected.end(), {100, 10, 40, 10, 40, 10, 100});
    EXPECT_EQ(Waits(), expected);
}

// The retry limit applies to a single step: the setup succeeds, word 1 is sent four times, and the
// transfer ends after five frames.
TEST_F(BleTransfer, WriteStepFailsAfterFourTransientStatuses)
{
    transport_.QueueReply(Status(kWrite, 0));
    transport_.QueueReplies({Status(kWrite, 11), Status(kWrite, 11), Status(kWrite, 11), Status(kWrite, 11)});
    SetBleBlobWithFeatureReportProtocol write(BleDataType::Key, Bytes(128), kPollDelay, 100, Delay());
    auto const e = CatchProtocol([&] { write.Execute(transport_); });
    EXPECT_EQ(e.GetMessage(), "Transient error persisted after 3 retries during SetBleBlob write data index 1. The "
                              "reader may not have a BLE module installed.");
    EXPECT_EQ(e.GetFile(), "SetBleBlobWithFeatureReportProtocol");
    EXPECT_EQ(e.GetLine(), 189);
    EXPECT_EQ(e.GetFunction(), "SendWithRetry");
    EXPECT_EQ(transport_.Transmitted().size(), 5u);
}

// Records whether each receive was asked for as secret: key words come back in
// the replies, so those must not be logged either.
class SecretReceiveTransport : public ScriptedTransport {
public:
    std::vector<uint8_t> receive(VelTransport::TransportPayload& payload) override
    {
        // Noted before the base class handles the payload, so the flag is kept as the command set
        // it.
        receiveSecrets.push_back(payload.secret);
        return ScriptedTransport::receive(payload);
    }
    std::vector<bool> receiveSecrets;
};

// Setup, poll and store replies hold no key bytes and stay unflagged. For a key read the 32 word
// replies must be secret, and for the unencrypted key write the four word replies, at positions 1
// to 4.
TEST(BleTransferSecrets, KeyWordRepliesAreReadAsSecret)
{
    SecretReceiveTransport readTransport;
    QueueCleanReadBlock(readTransport, 0x11);
    std::shared_ptr<VelTestSupport::RecordingTimeDelay::Record> waits;
    GetBleBlobWithFeatureReportProtocol quiet(BleDataType::Key, kPollDelay, 100, VelTestSupport::MakeRecordingDelay(waits));
    quiet.Execute(readTransport);
    std::vector<bool> expected{false, false};
    expected.insert(expected.end(), 32, true);
    EXPECT_EQ(readTransport.receiveSecrets, expected);

    SecretReceiveTransport writeTransport;
    QueueCleanWriteBlock(writeTransport, 4);
    SetBleBlobWithFeatureReportProtocol write(BleDataType::UnencryptedKey, Bytes(16, 0x42), kPollDelay, 100,
                                              VelTestSupport::MakeRecordingDelay(waits));
    write.Execute(writeTransport);
    EXPECT_EQ(writeTransport.receiveSecrets, (std::vector<bool>{false, true, true, true, true, false, false}));
}

// A delay that notes after how many transport calls each wait came, so a
// test sees where the waits sit between the sends and the reads.
class PlacedDelay : public VelCommon::TimeDelay {
public:
    // Keeps references, while the command owns the delay itself. The transport and the list must
    // therefore outlive the command, which the tests ensure by declaring them before it.
    PlacedDelay(ScriptedTransport const& transport, std::vector<std::pair<size_t, int>>& waits)
        : transport_(transport)
        , waits_(waits)
    {
    }
    // Stores the number of calls made so far, so a wait between the first transmit and its receive
    // is recorded with 1.
    void DelayMilliseconds(int milliseconds) override { waits_.emplace_back(transport_.Calls().size(), milliseconds); }
    // Converted to milliseconds so that the trace has a single unit.
    void DelaySeconds(int seconds) override { DelayMilliseconds(seconds * 1000); }

private:
    ScriptedTransport const& transport_;
    std::vector<std::pair<size_t, int>>& waits_;
};

// "T" for a transmit, "R" for a receive, "wN" for a wait, space-separated.
std::string Trace(ScriptedTransport const& transport, std::vector<std::pair<size_t, int>> const& waits)
{
    std::string trace;
    auto const calls = transport.Calls();
    size_t next = 0;
    // Runs one step past the last call so that a closing wait, whose position equals the number of
    // calls, is still printed. Positions never decrease because the call list only grows, so a
    // single pass is enough: calls T and R with the wait (1, 10) give "T w10 R ".
    for (size_t i = 0; i <= calls.size(); ++i) {
        for (; next < waits.size() && waits[next].first == i; ++next) {
            trace += "w" + std::to_string(waits[next].second) + " ";
        }
        if (i < calls.size()) {
            trace += calls[i].kind == ScriptedTransport::CallKind::Transmit ? "T " : "R ";
        }
    }
    return trace;
}

std::string Repeated(std::string const& part, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += part;
    }
    return all;
}

// The wait lists of the other tests show how long the pauses are; this one shows where they fall.
// The poll delay of 15 differs from the fixed 10, 25, 30 and 100, so each entry in the trace has
// one possible meaning.
TEST(BleTransferWaits, EachWaitSitsWhereTheExchangeNeedsIt)
{
    // One send, the 10 ms wait and the read of the reply. The trailing space matches Trace's
    // output, so pieces can be joined as they are.
    std::string const exchange = "T w10 R ";

    ScriptedTransport readTransport;
    readTransport.QueueReplies({Status(kRead, 7), Status(kRead, 0), Status(kRead, 11), Status(kRead, 0)});
    for (uint8_t i = 1; i <= 32; ++i) {
        readTransport.QueueReply(Word(i, 0, 0, 0, 0));
    }
    std::vector<std::pair<size_t, int>> readWaits;
    GetBleBlobWithFeatureReportProtocol read(BleDataType::Key, 15, 100,
                                             std::make_unique<PlacedDelay>(readTransport, readWaits));
    read.Execute(readTransport);
    // Setup retried after 25 ms, 30 ms before the first poll, the poll delay
    // after a busy poll, then the words.
    EXPECT_EQ(Trace(readTransport, readWaits),
              exchange + "w25 " + exchange + "w30 " + exchange + "w15 " + exchange + Repeated(exchange, 32));

    ScriptedTransport writeTransport;
    writeTransport.QueueReplies({Status(kWrite, 0), Status(kWrite, 0x30), Status(kWrite, 0)}); // setup, word 1 twice
    writeTransport.QueueReplies({Status(kWrite, 0), Status(kWrite, 0), Status(kWrite, 0)});    // words 2 to 4
    writeTransport.QueueReply(Status(kWrite, 0));                                              // store
    writeTransport.QueueReplies({Status(kWrite, 11), Status(kWrite, 0)});                      // store poll
    std::vector<std::pair<size_t, int>> writeWaits;
    SetBleBlobWithFeatureReportProtocol write(BleDataType::UnencryptedKey, Bytes(16), 15, 100,
                                              std::make_unique<PlacedDelay>(writeTransport, writeWaits));
    write.Execute(writeTransport);
    // 100 ms between the store and its poll, and after the last block.
    EXPECT_EQ(Trace(writeTransport, writeWaits),
              exchange + exchange + "w25 " + exchange + Repeated(exchange, 3) + exchange + "w100 " + exchange +
                  "w15 " + exchange + "w100 ");
}

} // namespace
