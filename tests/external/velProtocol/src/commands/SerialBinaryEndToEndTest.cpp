// SerialBinary commands over the real serial transport and a pseudo-terminal,
// against the simulated reader.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "SerialBinaryTestSupport.h"
#include "SerialDefinition.h"
#include "SimulatedSerialBinaryReader.h"
#include "commands/BeepWithSerialBinaryProtocol.h"
#include "commands/GetCardDataWithSerialBinaryProtocol.h"
#include "commands/GetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/GetLuidWithSerialBinaryProtocol.h"
#include "commands/GetStringWithSerialBinaryProtocol.h"
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"
#include "commands/SetConfigurationBlock3WithSerialBinaryProtocol.h"
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"
#include "commands/SetLuidWithSerialBinaryProtocol.h"
#include "transport/SerialTransport.h"

namespace {

using namespace VelProtocol;
using SerialBinaryTest::Bytes;
using VelTestSupport::SerialReplyShaping;
using VelTestSupport::SimulatedSerialBinaryReader;
using VelTestSupport::SimulatedSerialBinaryState;
using Clock = std::chrono::steady_clock;

class SerialBinaryEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transport_ = std::make_unique<VelTransport::SerialTransport>(
            VelTestSupport::SerialDefinition(reader_.PortPath()), nullptr);
        transport_->init(0);
    }

    /// Runs the command's exchange and check; the message of the failure, if any.
    template <class C>
    std::string Run(C& command)
    {
        try {
            command.Execute(*transport_);
            command.ValidateResponse();
        } catch (ProtocolException const& e) {
            return e.GetMessage();
        }
        return "";
    }

    /// For shaped replies whose outcome rests on the reader thread's and the
    /// transport's sleeps keeping their pace: runs a fresh command until its
    /// outcome is the wanted one, at most five times, and returns every outcome
    /// in order. A loaded machine may miss the mark once; a transport that never
    /// gives the wanted outcome misses it every time. Each run waits for the
    /// reader to finish its answer, so a late tail is dropped by the next send.
    template <class C, class... Args>
    std::vector<std::string> RunUntil(std::string const& wanted, Args... args)
    {
        std::vector<std::string> outcomes;
        while (outcomes.size() < 5 && (outcomes.empty() || outcomes.back() != wanted)) {
            C command(args...);
            outcomes.push_back(Run(command));
            EXPECT_TRUE(reader_.Line().WaitForFramesAnswered(reader_.Frames().size(), std::chrono::seconds(2)));
        }
        return outcomes;
    }

    SimulatedSerialBinaryReader reader_;
    std::unique_ptr<VelTransport::SerialTransport> transport_;
};

TEST_F(SerialBinaryEndToEndTest, ReadsPresentedCard)
{
    reader_.Update([](SimulatedSerialBinaryState& s) {
        s.cardBitCount = 35;
        for (size_t i = 0; i < 32; ++i) {
            s.cardData[i] = static_cast<uint8_t>(0x40 + i);
        }
    });
    for (auto const size : {GetCardDataSizeParameters::EightBytes, GetCardDataSizeParameters::ThirtyTwoBytes}) {
        GetCardDataWithSerialBinaryProtocol command(size);
        ASSERT_EQ(Run(command), "");
        size_t const count = size == GetCardDataSizeParameters::EightBytes ? 8 : 32;
        Bytes expected(32, 0x00);
        for (size_t i = 0; i < count; ++i) {
            expected[i] = static_cast<uint8_t>(0x40 + i);
        }
        EXPECT_EQ(command.GetBitCount(), 35);
        EXPECT_EQ(command.GetResult(), expected);
    }

    reader_.Update([](SimulatedSerialBinaryState& s) { s.cardPresent = false; });
    GetCardDataWithSerialBinaryProtocol none(GetCardDataSizeParameters::ThirtyTwoBytes);
    ASSERT_EQ(Run(none), "");
    EXPECT_EQ(none.GetBitCount(), 0);
    EXPECT_EQ(none.GetResult(), Bytes(32, 0x00));
}

TEST_F(SerialBinaryEndToEndTest, ReadsAndWritesExtendedConfiguration)
{
    Bytes image(128, 0xFF);
    // Version 1, one field entry, no separators, storage of 16 units.
    image[0] = 0x14;
    image[1] = 0x41;
    image[2] = 0x20;
    image[3] = 0x10;
    image[4] = 0xCA;
    image[5] = 0x42;
    image[6] = 0x08;
    image[7] = 0x1A;
    image[126] = 0x81;
    image[127] = 0x40;
    reader_.Update([&](SimulatedSerialBinaryState& s) { s.extendedImage = image; });

    GetExtendedConfigurationWithSerialBinaryProtocol read;
    ASSERT_EQ(Run(read), "");
    // The 131-byte data reply came through one receive window whole.
    ASSERT_EQ(read.GetResponsePhrases().size(), 1u);
    EXPECT_EQ(read.GetResponsePhrases()[0].size(), 131u);
    VelCommon::ExtendedConfiguration configuration = read.GetResult();
    EXPECT_EQ(configuration.ToVector(), image);

    configuration.FieldEntries[0].BitCountOfField = 0x10;
    VelCommon::HashData hash{};
    hash.FirstHashPart[0] = 0x5A;
    SetExtendedConfigurationWithSerialBinaryProtocol write(configuration, hash);
    ASSERT_EQ(Run(write), "");
    SimulatedSerialBinaryState const state = reader_.Snapshot();
    EXPECT_EQ(state.extendedImage, configuration.ToVector());
    ASSERT_EQ(state.firstHashPart.size(), 16u);
    EXPECT_EQ(state.firstHashPart[0], 0x5A);
    EXPECT_TRUE(state.secondHashPart.empty());

    GetExtendedConfigurationWithSerialBinaryProtocol again;
    ASSERT_EQ(Run(again), "");
    EXPECT_TRUE(again.GetResult() == configuration);
}

TEST_F(SerialBinaryEndToEndTest, WritesLuidInTwoPhases)
{
    SetLuidWithSerialBinaryProtocol write(0x12FA);
    ASSERT_EQ(Run(write), "");
    EXPECT_EQ(reader_.Frames(), (std::vector<Bytes>{{0xFA, 0x06, 0x00, 0x00, 0x02}, {0xFA, 0x12}}));
    EXPECT_EQ(reader_.Snapshot().luid, 0x12FA);

    GetLuidWithSerialBinaryProtocol read;
    ASSERT_EQ(Run(read), "");
    LuidResponseInformation const luid = read.GetResult();
    EXPECT_EQ(luid.Luid[0], 0xFA);
    EXPECT_EQ(luid.Luid[1], 0x12);
}

TEST_F(SerialBinaryEndToEndTest, LuidTimeoutReportedByReader)
{
    // A reader that gave up waiting for the data answers the header with 6B.
    SerialReplyShaping timeout;
    timeout.bareStatus = true;
    timeout.sw1 = 0x6B;
    timeout.sw2 = 0x00;
    reader_.SetShapingFor(0x06, timeout);
    SetLuidWithSerialBinaryProtocol write(0x0001);
    EXPECT_EQ(
        Run(write), "Reader reports a timeout error (no followup within 100ms => 0x6B) after sending SetLuid command");
}

TEST_F(SerialBinaryEndToEndTest, SilentReaderFailsEveryCommandWithItsOwnMessage)
{
    SerialReplyShaping silent;
    silent.silent = true;
    reader_.SetShaping(silent);

    auto const start = Clock::now();
    BeepWithSerialBinaryProtocol beep(BEEP_DURATION::Short, 1);
    EXPECT_EQ(Run(beep), "Beep command response was empty.");
    // The transport waited out its receive window before giving up.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

    GetCardDataWithSerialBinaryProtocol card(GetCardDataSizeParameters::EightBytes);
    EXPECT_EQ(Run(card), "Response phrase at index 0 is empty");
    GetSupportedCardsWithSerialBinaryProtocol cards;
    EXPECT_EQ(Run(cards), "Response phrase at index 0 is empty");
    GetStringWithSerialBinaryProtocol text(GetStringIndex::String1);
    EXPECT_EQ(Run(text), "The byte array received by GetStringWithSerialBinaryProtocol is empty.");
    GetExtendedConfigurationWithSerialBinaryProtocol extended;
    EXPECT_EQ(Run(extended),
        "Invalid ACK data received from reader for Data header while executing GetExtendedConfiguration command");
    // One frame per command: none of them asked again.
    EXPECT_EQ(reader_.Frames().size(), 5u);
}

TEST_F(SerialBinaryEndToEndTest, ShapedRepliesWithinAndBeyondTheWindow)
{
    SerialReplyShaping shaping;
    std::string const whole = "";
    std::string const firstPart = "Response phrase at index 0 is not 39 bytes long. Expected 39 bytes, got 10 bytes";
    auto const runs = [](std::vector<std::string> const& outcomes) { return ::testing::PrintToString(outcomes); };
    // Late but within the window: the transport polls again after 25 ms.
    shaping.delayMs = 30;
    reader_.SetShaping(shaping);
    std::vector<std::string> outcomes =
        RunUntil<GetCardDataWithSerialBinaryProtocol>(whole, GetCardDataSizeParameters::ThirtyTwoBytes);
    EXPECT_EQ(outcomes.back(), whole) << runs(outcomes);

    // Split with a short pause: the parts arrive in one receive.
    shaping = SerialReplyShaping{};
    shaping.splitAt = 10;
    shaping.splitGapMs = 2;
    reader_.SetShaping(shaping);
    outcomes = RunUntil<GetCardDataWithSerialBinaryProtocol>(whole, GetCardDataSizeParameters::ThirtyTwoBytes);
    EXPECT_EQ(outcomes.back(), whole) << runs(outcomes);
    for (std::string const& outcome : outcomes) {
        EXPECT_TRUE(outcome == whole || outcome == firstPart) << outcome;
    }

    // Split with a pause longer than the line's quiet time: the first part is all the command gets.
    shaping.splitGapMs = 60;
    reader_.SetShaping(shaping);
    outcomes = RunUntil<GetCardDataWithSerialBinaryProtocol>(firstPart, GetCardDataSizeParameters::ThirtyTwoBytes);
    EXPECT_EQ(outcomes.back(), firstPart) << runs(outcomes);
    for (std::string const& outcome : outcomes) {
        EXPECT_TRUE(outcome == whole || outcome == firstPart) << outcome;
    }

    // A bare status word in place of the reply.
    shaping = SerialReplyShaping{};
    shaping.bareStatus = true;
    shaping.sw1 = 0x6A;
    shaping.sw2 = 0x82;
    reader_.SetShaping(shaping);
    BeepWithSerialBinaryProtocol beep(BEEP_DURATION::Long, 1);
    EXPECT_EQ(Run(beep), "Beep command received error response: CARD_NOT_FOUND");
}

TEST_F(SerialBinaryEndToEndTest, PagedReadsAndBlockRoundTrip)
{
    reader_.Update([](SimulatedSerialBinaryState& s) {
        s.supportedCards = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606};
        s.strings[2] = "Velmora test reader v1";
    });
    GetSupportedCardsWithSerialBinaryProtocol cards;
    ASSERT_EQ(Run(cards), "");
    EXPECT_EQ(cards.GetResult(), (std::vector<uint16_t>{0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606}));
    GetStringWithSerialBinaryProtocol text(GetStringIndex::String2);
    ASSERT_EQ(Run(text), "");
    EXPECT_EQ(text.GetResult(), "Velmora test reader v1");

    ReaderConfigurationBlock3 block = ReaderConfigurationBlock3::FromVector({0x13, 0x5A, 0x41, 0x42, 0x12, 1, 2, 3});
    SetConfigurationBlock3WithSerialBinaryProtocol write(block);
    ASSERT_EQ(Run(write), "");
    GetConfigurationBlock3WithSerialBinaryProtocol read;
    ASSERT_EQ(Run(read), "");
    EXPECT_TRUE(read.GetResult() == block);
    EXPECT_EQ(reader_.Snapshot().blocks[2], (std::array<uint8_t, 8>{0x13, 0x5A, 0x41, 0x42, 0x12, 1, 2, 3}));
}

} // namespace
