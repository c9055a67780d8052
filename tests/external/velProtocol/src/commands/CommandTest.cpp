/*
 * Checks the loop in Command::Execute by running small command classes against a scripted
 * transport. The loop asks HasCommandPhrase, sends what NextCommandPhrase returns and, if
 * ExpectsResponsePhrase agrees, receives a reply and passes it to AddResponsePhrase. The commands
 * steer it through two inherited counters, phrases handed out and replies added, so their answers
 * depend on when those counters move. The tests cover call order, reply sizes, stored replies,
 * secret marks, repeated runs and failures in mid-exchange; a last one checks the fields of
 * ProtocolException.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedTransport.h"
#include "commands/Command.h"
#include "commands/FeatureReportCommand.h"
#include "commands/ProtocolException.h"
#include "transport/TransportException.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VelTestSupport::ScriptedTransport;

// A command with a fixed list of phrases; after each phrase whose flag is set
// it expects one reply of `replySize` bytes.
class ScriptedCommand : public VelProtocol::FeatureReportCommand {
public:
    // The two lists run in parallel. A phrase without a flag makes at() throw std::out_of_range in
    // ExpectsResponsePhrase.
    ScriptedCommand(std::vector<Bytes> phrases, std::vector<bool> expectsReply, uint16_t replySize = 8)
        : phrases_(std::move(phrases))
        , expectsReply_(std::move(expectsReply))
        , replySize_(replySize)
    {
    }

    bool HasCommandPhrase() const override
    {
        return static_cast<size_t>(commandPhrasesHandedOut_) < phrases_.size();
    }
    // The counter moves as the phrase is handed out, so until the next call it is one more than
    // the index of the phrase being handled. ExpectsResponsePhrase and SecretCommand rely on this.
    Bytes NextCommandPhrase() override { return phrases_.at(static_cast<size_t>(commandPhrasesHandedOut_++)); }
    void AddResponsePhrase(Bytes const& phrase) override { StoreResponsePhrase(phrase); }
    bool ExpectsResponsePhrase() const override
    {
        // Steps back to the phrase just handed out: after the second phrase the counter is 2 and
        // flag 1 is read. Before the first phrase, -1 would convert to a huge index and at() would
        // throw.
        return expectsReply_.at(static_cast<size_t>(commandPhrasesHandedOut_ - 1));
    }
    uint16_t GetResponsePhraseSize() const override { return replySize_; }

    int32_t PhrasesHandedOut() const { return commandPhrasesHandedOut_; }
    int32_t RepliesAdded() const { return responsePhrasesAdded_; }

private:
    std::vector<Bytes> phrases_;
    std::vector<bool> expectsReply_;
    uint16_t replySize_;
};

// A paged read: asks for page after page until a reply's byte 1 says it was
// the last one, as paged readers do. Keeps the page index in byte 1 of the
// request.
class PagedCommand : public VelProtocol::Command {
public:
    bool HasCommandPhrase() const override
    {
        // The first page is requested unconditionally, as there is no reply to judge yet.
        if (responsePhrases_.empty()) {
            return true;
        }
        Bytes const& last = responsePhrases_.back();
        // A zero in byte 1 means that another page follows. Any other value ends the read, and so
        // does a reply shorter than two bytes, which also keeps last[1] in range.
        return last.size() > 1 && last[1] == 0;
    }
    Bytes NextCommandPhrase() override
    {
        // The page index goes into byte 2 of the request. It is the count before the increment, so
        // pages start at 0, and the cast would wrap it after page 255.
        Bytes phrase{0x89, 0x04, static_cast<uint8_t>(commandPhrasesHandedOut_), 0, 0, 0, 0, 0};
        ++commandPhrasesHandedOut_;
        return phrase;
    }
    void AddResponsePhrase(Bytes const& phrase) override { StoreResponsePhrase(phrase); }
    // The counters differ only from handing out a request until its reply is stored, so each
    // request gets one reply. This holds because StoreResponsePhrase advances
    // responsePhrasesAdded_.
    bool ExpectsResponsePhrase() const override { return commandPhrasesHandedOut_ != responsePhrasesAdded_; }
};

// Refuses a reply in AddResponsePhrase, as classes that check on arrival do.
class CheckingCommand : public ScriptedCommand {
public:
    using ScriptedCommand::ScriptedCommand;
    void AddResponsePhrase(Bytes const& phrase) override
    {
        // The check comes before the store, so a refused reply is neither kept nor counted, and
        // the exception leaves through Execute.
        if (phrase.empty()) {
            throw VelProtocol::ProtocolException("Empty reply", "CheckingCommand", 12, "AddResponsePhrase");
        }
        StoreResponsePhrase(phrase);
    }
};

class SecretCommand : public ScriptedCommand {
public:
    using ScriptedCommand::ScriptedCommand;

protected:
    // Marks the second phrase: NextCommandPhrase has already raised the counter to 2 when the mark
    // is asked for.
    bool IsCommandPhraseSecret() const override { return commandPhrasesHandedOut_ == 2; }
};

// Takes a header echo first and counts it without keeping it, as the
// smart-card blob read does; every later reply is kept.
class EchoSkippingCommand : public ScriptedCommand {
public:
    using ScriptedCommand::ScriptedCommand;
    void AddResponsePhrase(Bytes const& phrase) override
    {
        if (responsePhrasesAdded_ == 0) {
            // Counted by hand, because StoreResponsePhrase is skipped here. If the counter stayed
            // at 0, every later reply would be taken for the echo and dropped as well.
            ++responsePhrasesAdded_;
            return;
        }
        StoreResponsePhrase(phrase);
    }
};

TEST(CommandExecuteTest, SendsEachPhraseAsFeatureReportWithItsOwnLength)
{
    ScriptedTransport transport;
    transport.QueueReplies({{0x80, 1, 2, 3, 4, 5, 6, 7}, {0x81}});
    // The phrases have 8 and 3 bytes; the second must go out with length 3, not padded to the
    // reply size.
    ScriptedCommand command({{0x80, 0, 0, 0, 0, 0, 0, 0}, {0x81, 0x02, 0x03}}, {true, true});

    command.Execute(transport);

    auto const sent = transport.Transmitted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data, (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[0].length, 8);
    EXPECT_EQ(sent[1].data, (Bytes{0x81, 0x02, 0x03}));
    EXPECT_EQ(sent[1].length, 3);
    for (auto const& payload : sent) {
        EXPECT_EQ(payload.reportType, 3);
        EXPECT_FALSE(payload.secret);
    }
    // Transmit and receive alternate: every reply is read right after its phrase.
    auto const calls = transport.Calls();
    // Two phrases with a reply each make four calls. Checking the count first keeps the indexing
    // below in range.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, ScriptedTransport::CallKind::Transmit);
    EXPECT_EQ(calls[1].kind, ScriptedTransport::CallKind::Receive);
    EXPECT_EQ(calls[2].kind, ScriptedTransport::CallKind::Transmit);
    EXPECT_EQ(calls[3].kind, ScriptedTransport::CallKind::Receive);
    // Replies are kept as the transport returned them, short ones included.
    ASSERT_EQ(command.GetResponsePhraseCount(), 2u);
    EXPECT_EQ(command.GetResponsePhrases()[0], (Bytes{0x80, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(command.GetResponsePhrases()[1], (Bytes{0x81}));
}

class ReceiveLengthTest : public ::testing::TestWithParam<uint16_t> {};

TEST_P(ReceiveLengthTest, AsksTheTransportForThePhraseSize)
{
    ScriptedTransport transport;
    transport.QueueReplies({Bytes(GetParam(), 0x52), Bytes(GetParam(), 0x52)});
    ScriptedCommand command({Bytes(8, 1), Bytes(8, 2)}, {true, true}, GetParam());

    command.Execute(transport);

    // One entry per receive, so this shows both that the size is taken from GetResponsePhraseSize
    // and that it is used for later replies too.
    EXPECT_EQ(transport.ReceiveLengths(), (std::vector<uint16_t>{GetParam(), GetParam()}));
}

// 8 for FeatureReport and SerialBinary replies, 24 for Kly36 ones.
INSTANTIATE_TEST_SUITE_P(PhraseSizes, ReceiveLengthTest, ::testing::Values(uint16_t{8}, uint16_t{24}));

TEST(CommandExecuteTest, BaseAndFeatureReportReplySizeIsEight)
{
    // PagedCommand does not override the reply size, so it shows the default of Command itself.
    PagedCommand plain;
    ScriptedCommand featureReport({}, {});
    EXPECT_EQ(plain.GetResponsePhraseSize(), 8);
    // The qualified call bypasses the override in ScriptedCommand. That one returns 8 by default
    // too and would hide a changed value in FeatureReportCommand.
    EXPECT_EQ(featureReport.VelProtocol::FeatureReportCommand::GetResponsePhraseSize(), 8);
}

TEST(CommandExecuteTest, NeverReceivesWhenNoReplyIsExpected)
{
    ScriptedTransport transport;
    // No reply is queued, so a stray receive would make Execute throw before the checks below are
    // reached.
    ScriptedCommand command({Bytes(8, 0x8A), Bytes{0, 0x34, 0x12}}, {false, false});

    command.Execute(transport);

    EXPECT_EQ(transport.Transmitted().size(), 2u);
    EXPECT_TRUE(transport.ReceiveLengths().empty());
    EXPECT_EQ(command.GetResponsePhraseCount(), 0u);
}

TEST(CommandExecuteTest, ReceivesOnlyAfterThePhrasesThatExpectAReply)
{
    ScriptedTransport transport;
    transport.QueueReply(Bytes(8, 0x80));
    // A block write: the code alone without a reply, then the block and its acknowledgement.
    ScriptedCommand command({Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}, Bytes(8, 7)}, {false, true});

    command.Execute(transport);

    auto const calls = transport.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, ScriptedTransport::CallKind::Transmit);
    EXPECT_EQ(calls[1].kind, ScriptedTransport::CallKind::Transmit);
    EXPECT_EQ(calls[2].kind, ScriptedTransport::CallKind::Receive);
    EXPECT_EQ(command.GetResponsePhraseCount(), 1u);
}

TEST(CommandExecuteTest, SendsNothingWithoutPhrases)
{
    ScriptedTransport transport;
    // HasCommandPhrase compares 0 < 0 and is false from the start, so the at() calls on the empty
    // lists are never reached.
    ScriptedCommand command({}, {});

    command.Execute(transport);

    EXPECT_TRUE(transport.Calls().empty());
    EXPECT_EQ(command.GetResponsePhraseCount(), 0u);
}

TEST(CommandExecuteTest, MultiPhraseCommandDecidesPhraseCountFromReplies)
{
    ScriptedTransport transport;
    // Byte 1 reads 0, 0, 1, so the third reply ends the paging after three requests. The fourth
    // reply is there to reveal an overrun and has to stay queued.
    transport.QueueReplies({{0x89, 0x00, 1, 2}, {0x89, 0x00, 3, 4}, {0x89, 0x01, 5, 6}, {0x89, 0x00, 7, 8}});
    PagedCommand command;

    command.Execute(transport);

    auto const sent = transport.Transmitted();
    ASSERT_EQ(sent.size(), 3u);
    for (size_t page = 0; page < sent.size(); ++page) {
        EXPECT_EQ(sent[page].data[2], page);
    }
    EXPECT_EQ(command.GetResponsePhraseCount(), 3u);
    EXPECT_EQ(transport.PendingReplies(), 1u) << "read past the last page";
}

TEST(CommandExecuteTest, ResponsePhraseCountCountsOnlyStoredReplies)
{
    ScriptedTransport transport;
    transport.QueueReplies({Bytes(8, 0xE0), Bytes(8, 0xE1), Bytes(8, 0xE2)});
    EchoSkippingCommand command({Bytes(8, 0x89), Bytes(8, 0x89), Bytes(8, 0x89)}, {true, true, true});

    command.Execute(transport);

    // All three replies are counted but only two are stored: GetResponsePhraseCount follows the
    // stored list, not responsePhrasesAdded_.
    EXPECT_EQ(command.RepliesAdded(), 3);
    ASSERT_EQ(command.GetResponsePhraseCount(), 2u);
    EXPECT_EQ(command.GetResponsePhrases()[0], Bytes(8, 0xE1));
    EXPECT_EQ(command.GetResponsePhrases()[1], Bytes(8, 0xE2));
}

TEST(CommandExecuteTest, ExecuteStartsAgainFromNoPhrasesAndNoReplies)
{
    ScriptedTransport transport;
    transport.QueueReplies({Bytes(8, 1), Bytes(8, 2)});
    ScriptedCommand command({Bytes(8, 0x8E)}, {true});

    command.Execute(transport);
    // The second run has to clear the counters first. With one phrase already handed out, 1 < 1
    // would be false and nothing would be sent. The reply of the first run has to go too, leaving
    // only the one filled with 2.
    command.Execute(transport);

    EXPECT_EQ(transport.Transmitted().size(), 2u);
    ASSERT_EQ(command.GetResponsePhraseCount(), 1u);
    EXPECT_EQ(command.GetResponsePhrases()[0], Bytes(8, 2));
    EXPECT_EQ(command.PhrasesHandedOut(), 1);
    EXPECT_EQ(command.RepliesAdded(), 1);
}

TEST(CommandExecuteTest, ResetDropsRepliesAndCounters)
{
    ScriptedTransport transport;
    transport.QueueReply(Bytes(8, 1));
    ScriptedCommand command({Bytes(8, 0x8E)}, {true});
    command.Execute(transport);

    // The replies and both counters are cleared together. Commands such as PagedCommand compare
    // the counters and look at the last reply, so a partial reset would mislead them.
    command.Reset();

    EXPECT_EQ(command.GetResponsePhraseCount(), 0u);
    EXPECT_EQ(command.PhrasesHandedOut(), 0);
    EXPECT_EQ(command.RepliesAdded(), 0);
}

TEST(CommandExecuteTest, PassesTheSecretMarkOfAPhraseToTheTransport)
{
    ScriptedTransport transport;
    SecretCommand command({Bytes(8, 0x88), Bytes(8, 0x42), Bytes(8, 0x43)}, {false, false, false});

    command.Execute(transport);

    auto const sent = transport.Transmitted();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FALSE(sent[0].secret);
    EXPECT_TRUE(sent[1].secret);
    // The mark belongs to one phrase and must not carry over to the next.
    EXPECT_FALSE(sent[2].secret);
}

// A failure in the middle of a four-phrase exchange, each phrase with a reply.
// Calls alternate transmit (odd) and receive (even).
struct MidwayFailureCase {
    char const* name;
    // Counted from 1 over both kinds of call: phrase n is sent by call 2n - 1 and answered by call
    // 2n.
    size_t failingCall;
    // Replies stored before the failure, (failingCall - 1) / 2 rounded down. Call 4 is the second
    // receive, so one reply is kept; call 5 is the third transmit, so two are.
    uint32_t repliesKept;
};

void PrintTo(MidwayFailureCase const& c, std::ostream* os) { *os << c.name; }

class MidwayFailureTest : public ::testing::TestWithParam<MidwayFailureCase> {
protected:
    std::vector<Bytes> const phrases_{Bytes(8, 0x8D), Bytes(8, 0x8D), Bytes(8, 0x8D), Bytes(8, 0x8D)};
    std::vector<bool> const expects_{true, true, true, true};

    void QueueReplies(ScriptedTransport& transport)
    {
        // Every reply has its own fill byte, so ExpectRepliesKept can check the order as well as
        // the number.
        transport.QueueReplies({Bytes(8, 0xA0), Bytes(8, 0xA1), Bytes(8, 0xA2), Bytes(8, 0xA3)});
    }

    void ExpectRepliesKept(ScriptedCommand const& command, uint32_t count)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It keeps the loop from
        // indexing past the stored replies.
        ASSERT_EQ(command.GetResponsePhraseCount(), count);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(command.GetResponsePhrases()[i], Bytes(8, static_cast<uint8_t>(0xA0 + i)));
        }
    }
};

// The exception has to reach the caller with its own type and all four fields, while the replies
// received before it stay readable in the command.
TEST_P(MidwayFailureTest, TransportExceptionKeepsTypeFieldsAndReplies)
{
    ScriptedTransport transport;
    QueueReplies(transport);
    transport.ThrowOnCall(GetParam().failingCall,
                          VelTransport::TransportException("Device gone", "UsbHidTransport", 77, "receive"));
    ScriptedCommand command(phrases_, expects_);

    try {
        command.Execute(transport);
        // FAIL records the failure and returns from the test, so the checks after the try block
        // run only once the expected exception was caught.
        FAIL() << "expected the transport's exception";
    } catch (VelTransport::TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Device gone");
        EXPECT_EQ(e.GetFile(), "UsbHidTransport");
        EXPECT_EQ(e.GetLine(), 77);
        EXPECT_EQ(e.GetFunction(), "receive");
    }
    ExpectRepliesKept(command, GetParam().repliesKept);
    // The failing call is itself recorded, so the total equals its number; a larger total means
    // that Execute carried on.
    EXPECT_EQ(transport.Calls().size(), GetParam().failingCall) << "the loop went on after the failure";
}

TEST_P(MidwayFailureTest, StandardRuntimeErrorPassesThroughUnchanged)
{
    ScriptedTransport transport;
    QueueReplies(transport);
    transport.ThrowOnCall(GetParam().failingCall, std::runtime_error("hid_get_feature_report failed"));
    ScriptedCommand command(phrases_, expects_);

    try {
        command.Execute(transport);
        FAIL() << "expected the transport's exception";
    } catch (OrvantaException const&) {
        // Handlers are tried in order. This one stands first, so a library exception ends up here
        // whatever standard class it may derive from.
        FAIL() << "a standard error must not turn into a library exception";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "hid_get_feature_report failed");
    }
    ExpectRepliesKept(command, GetParam().repliesKept);
}

// The cases fail a transmit and a receive, at both ends and in the middle of the exchange. The
// lambda turns each name into a part of the test name, so names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Calls, MidwayFailureTest,
    ::testing::Values(MidwayFailureCase{"FirstTransmit", 1, 0}, MidwayFailureCase{"SecondReceive", 4, 1},
                      MidwayFailureCase{"ThirdTransmit", 5, 2}, MidwayFailureCase{"LastReceive", 8, 3}),
    [](::testing::TestParamInfo<MidwayFailureCase> const& info) { return std::string(info.param.name); });

TEST(CommandExecuteTest, ThrowOnNthReceiveCountsOnlyReceives)
{
    ScriptedTransport transport;
    transport.QueueReplies({Bytes(8, 1), Bytes(8, 2), Bytes(8, 3)});
    // Only receives are counted here: the third receive is the sixth call overall. By then two
    // replies are stored, and the third has to remain in the queue.
    transport.ThrowOnCallOfKind(ScriptedTransport::CallKind::Receive, 3,
                                VelTransport::TransportException("Timed out", "SerialTransport", 200, "receive"));
    ScriptedCommand command({Bytes(5, 0xFA), Bytes(5, 0xFA), Bytes(5, 0xFA)}, {true, true, true});

    EXPECT_THROW(command.Execute(transport), VelTransport::TransportException);
    EXPECT_EQ(command.GetResponsePhraseCount(), 2u);
    EXPECT_EQ(transport.PendingReplies(), 1u) << "a failing receive must not consume a reply";
}

TEST(CommandExecuteTest, ReplyCheckFailureEndsTheLoop)
{
    ScriptedTransport transport;
    // The second reply is empty and fails the check in CheckingCommand. One reply is kept, two
    // phrases have gone out, and the third is never sent.
    transport.QueueReplies({Bytes(8, 1), Bytes{}, Bytes(8, 3)});
    CheckingCommand command({Bytes(8, 0x8D), Bytes(8, 0x8D), Bytes(8, 0x8D)}, {true, true, true});

    try {
        command.Execute(transport);
        FAIL() << "expected the command's own check to fail";
    } catch (VelProtocol::ProtocolException const& e) {
        EXPECT_EQ(e.GetMessage(), "Empty reply");
        EXPECT_EQ(e.GetFunction(), "AddResponsePhrase");
    }
    EXPECT_EQ(command.GetResponsePhraseCount(), 1u);
    EXPECT_EQ(transport.Transmitted().size(), 2u);
}

TEST(CommandExecuteTest, ReadingMoreThanScriptedFailsLoudly)
{
    ScriptedTransport transport;
    ScriptedCommand command({Bytes(8, 0x8E)}, {true});

    // The phrase expects a reply but none is queued. The transport then throws instead of
    // returning an empty reply, so a test with too few scripted replies cannot pass unnoticed.
    EXPECT_THROW(command.Execute(transport), std::logic_error);
}

// One message is a string literal and the other a std::string built at run time; both have to
// arrive with file, line and function intact. The exception type reads "OrvantaException", not the
// name of the class, so it does not tell a ProtocolException apart.
TEST(ProtocolExceptionTest, BothConstructorsCarryWhereItWasThrown)
{
    VelProtocol::ProtocolException const fixed("Invalid response received", "BeepWithFeatureReportProtocol", 42,
                                               "ValidateResponse");
    VelProtocol::ProtocolException const composed(std::string("Expected ") + std::to_string(8u) + " bytes",
                                                  "GetLuidWithFeatureReportProtocol", 51, "GetResult");

    EXPECT_EQ(fixed.GetMessage(), "Invalid response received");
    EXPECT_STREQ(fixed.what(), "Invalid response received");
    EXPECT_EQ(fixed.GetFile(), "BeepWithFeatureReportProtocol");
    EXPECT_EQ(fixed.GetLine(), 42);
    EXPECT_EQ(fixed.GetFunction(), "ValidateResponse");
    EXPECT_EQ(fixed.GetExceptionType(), "OrvantaException");
    EXPECT_EQ(composed.GetMessage(), "Expected 8 bytes");
    EXPECT_EQ(composed.GetFile(), "GetLuidWithFeatureReportProtocol");
    EXPECT_EQ(composed.GetLine(), 51);
    EXPECT_EQ(composed.GetFunction(), "GetResult");
    EXPECT_EQ(composed.GetExceptionType(), "OrvantaException");
}

} // namespace
