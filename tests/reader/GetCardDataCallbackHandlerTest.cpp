/*
 * Exercises the callback handler that polls for cards on one thread and hands them to subscribers
 * on a dispatch thread. Most tests plug a scripted read function in as the poll source and a
 * collecting callback in as the subscriber, start the handler, wait until the script has run, stop
 * it and compare what arrived. Stop is the synchronising step: results are compared after it,
 * because it returns once the cards already read are delivered. The later tests drive starting,
 * stopping and subscribing from several threads and from inside callbacks. The last ones run a
 * helper program, since identifiers, log output and process exit belong to a whole process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vel::CardData;
using Vel::GetCardDataCallbackHandler;
using namespace std::chrono_literals;

// Upper bound for waits that should succeed. The waits end as soon as their condition holds, so a
// large value costs time only when a test is about to fail.
constexpr auto kGenerous = 20s;

// Builds a full 32-byte record in which only the first byte varies, so that byte is enough to tell
// two cards apart in the expectations.
CardData Card(uint8_t first, uint32_t bits)
{
    CardData card;
    card.data.assign(32, 0);
    card.data[0] = first;
    card.bitCount = bits;
    return card;
}

// What a scripted read does.
struct Step {
    enum Kind { Empty, Present, Fail } kind;
    // Read only for Present; the other kinds leave it at 0.
    uint8_t first = 0;
};
Step const kEmpty{Step::Empty};
Step const kFail{Step::Fail};
Step Present(uint8_t first)
{
    return Step{Step::Present, first};
}

// A poll function playing one step per read, then reading no card. Tells
// when every step was played and one empty read more has followed.
class ScriptedPoll {
public:
    // Takes the steps by value and moves them in, so the caller's script, often a test parameter,
    // stays unchanged.
    explicit ScriptedPoll(std::vector<Step> steps)
        : steps_(std::move(steps))
    {
    }

    GetCardDataCallbackHandler::Callback Function()
    {
        // Captures this, so the ScriptedPoll must outlive all polling that uses the function.
        return [this](CardData& card) { Read(card); };
    }

    // The comparison is strictly greater because a read is counted when it begins, before its card
    // is filled in. With 3 steps the wait ends when read 4 begins, and by then reads 1 to 3 have
    // returned to the handler; ending at 3 could let a test stop the handler in the middle of the
    // last step.
    bool WaitUntilPlayed()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return played_.wait_for(lock, kGenerous, [this] { return reads_ > steps_.size(); });
    }

private:
    void Read(CardData& card)
    {
        // Starts as an empty read, which is what every read past the end of the script stays.
        Step step = kEmpty;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reads_ < steps_.size()) {
                step = steps_[reads_];
            }
            ++reads_;
        }
        // Notifies and, for Fail, throws after the lock has been released, so the waiting test can
        // take the mutex at once.
        played_.notify_all();
        if (step.kind == Step::Fail) {
            throw std::runtime_error("reader did not answer");
        }
        if (step.kind == Step::Present) {
            card = Card(step.first, 26);
        }
    }

    std::vector<Step> const steps_;
    std::mutex mutex_;
    std::condition_variable played_;
    std::size_t reads_ = 0;
};

// Collects the cards a callback receives.
class Deliveries {
public:
    // The returned callback copies the card under the lock, so later changes to the shared record
    // by other callbacks do not alter what was collected. It captures this and must not run after
    // the Deliveries object is gone.
    GetCardDataCallbackHandler::Callback Callback()
    {
        return [this](CardData& card) {
            std::lock_guard<std::mutex> lock(mutex_);
            cards_.push_back(card);
            arrived_.notify_all();
        };
    }

    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for at least this many cards, since more may arrive before the waiting thread
        // wakes.
        return arrived_.wait_for(lock, kGenerous, [&] { return cards_.size() >= count; });
    }

    std::vector<uint8_t> FirstBytes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uint8_t> firsts;
        for (auto const& card : cards_) {
            // Uses at() so that a record with no bytes throws instead of reading past its end.
            firsts.push_back(card.data.at(0));
        }
        return firsts;
    }

private:
    // Mutable because the const FirstBytes has to lock it too.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<CardData> cards_;
};

struct ScriptCase {
    std::string name;
    std::vector<Step> steps;
    // First bytes of the cards expected, in order of delivery; a card missing, repeated or out of
    // order fails the comparison.
    std::vector<uint8_t> delivered;
};

// Found by GoogleTest through the argument's namespace; it makes a failing case print its name
// instead of raw bytes.
void PrintTo(ScriptCase const& c, std::ostream* os)
{
    *os << c.name;
}

// A card is handed on when it is present and differs from the card before
// it, where a read that found no card or failed counts as "no card before".
std::vector<ScriptCase> const kScripts = {
    {"EmptyAAFailAEmptyAB",
     {kEmpty, Present('A'), Present('A'), kFail, Present('A'), kEmpty, Present('A'), Present('B')},
     {'A', 'A', 'A', 'B'}},
    {"CardHeldForManyReadsOnce", {Present('A'), Present('A'), Present('A'), Present('A'), Present('A')}, {'A'}},
    {"ChangeWithoutGapDeliversEach", {Present('A'), Present('B'), Present('A')}, {'A', 'B', 'A'}},
    {"OnlyFailuresDeliverNothing", {kFail, kFail, kEmpty}, {}},
};

class PollScript : public ::testing::TestWithParam<ScriptCase> {};

// Trace of the first script: the empty read delivers nothing, A is delivered, the second A equals
// its predecessor, the failure clears the memory so the next A is delivered, the empty read clears
// it again so A is delivered a third time, and B differs from A. That gives A, A, A, B from eight
// reads.
TEST_P(PollScript, DeliversEachNewlyPresentedCardOnce)
{
    ScriptedPoll poll(GetParam().steps);
    Deliveries deliveries;
    GetCardDataCallbackHandler handler;
    handler.Subscribe(deliveries.Callback());
    handler.Start(poll.Function());
    ASSERT_TRUE(poll.WaitUntilPlayed());
    // Every card read before Stop is delivered before Stop returns.
    handler.Stop();
    EXPECT_EQ(deliveries.FirstBytes(), GetParam().delivered);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, PollScript, ::testing::ValuesIn(kScripts),
                         [](auto const& info) { return info.param.name; });

// The two handlers draw from one shared sequence: with a = 7, b on the other handler is 8 and c,
// back on the first, is 9. Identifiers therefore stay unique across handlers. The exact steps of
// one hold because nothing else subscribes while this test runs.
TEST(CredentialHandler, IdentifiersFollowOneAnotherAcrossHandlers)
{
    GetCardDataCallbackHandler first;
    GetCardDataCallbackHandler second;
    uint32_t const a = first.Subscribe([](CardData&) {});
    uint32_t const b = second.Subscribe([](CardData&) {});
    uint32_t const c = first.Subscribe([](CardData&) {});
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    first.Unsubscribe(a);
    first.Unsubscribe(12345678); // unknown: ignored
    // Still true because c is registered; neither removing a nor the unknown number may take it
    // away.
    EXPECT_TRUE(first.HasSubscribers());
    first.Unsubscribe(c);
    EXPECT_FALSE(first.HasSubscribers());
    EXPECT_TRUE(second.HasSubscribers());
}

TEST(CredentialHandler, ThrowingCallbackDoesNotKeepTheCardFromTheOthers)
{
    ScriptedPoll poll({Present('A'), kEmpty, Present('B')});
    Deliveries before;
    Deliveries after;
    GetCardDataCallbackHandler handler;
    // Map order is unspecified, so a thrower on either side of the thrower.
    handler.Subscribe(before.Callback());
    handler.Subscribe([](CardData&) { throw std::runtime_error("host callback broke"); });
    // Throws an int, which a handler for std::exception does not catch, so the catch-all path is
    // covered as well.
    handler.Subscribe([](CardData&) { throw 1; });
    handler.Subscribe(after.Callback());
    handler.Start(poll.Function());
    ASSERT_TRUE(poll.WaitUntilPlayed());
    handler.Stop();
    // Both cards must arrive on both sides, which shows that the exceptions ended neither the
    // round of callbacks nor the dispatch thread.
    EXPECT_EQ(before.FirstBytes(), (std::vector<uint8_t>{'A', 'B'}));
    EXPECT_EQ(after.FirstBytes(), (std::vector<uint8_t>{'A', 'B'}));
}

TEST(CredentialHandler, CallbacksSeeEarlierCallbacksChangesToTheCard)
{
    ScriptedPoll poll({Present('A')});
    std::mutex mutex;
    std::vector<uint32_t> seenBits;
    GetCardDataCallbackHandler handler;
    // Both callbacks are identical, so the result does not depend on which runs first: the first
    // sees 26 and adds 100, the second sees 126. Separate copies for each callback would give 26
    // twice.
    for (int i = 0; i < 2; ++i) {
        handler.Subscribe([&](CardData& card) {
            std::lock_guard<std::mutex> lock(mutex);
            seenBits.push_back(card.bitCount);
            card.bitCount += 100;
        });
    }
    handler.Start(poll.Function());
    ASSERT_TRUE(poll.WaitUntilPlayed());
    handler.Stop();
    EXPECT_EQ(seenBits, (std::vector<uint32_t>{26, 126}));
}

// The pause counts from the end of a read, not from its start. With a 150 ms read, a fixed 200 ms
// period would leave only 50 ms between reads, and the check below would fail.
TEST(CredentialHandler, NextReadStartsAtLeast200MsAfterASlowReadEnds)
{
    std::mutex mutex;
    std::vector<Clock::time_point> starts;
    std::vector<Clock::time_point> ends;
    std::condition_variable enough;
    GetCardDataCallbackHandler handler;
    handler.Subscribe([](CardData&) {});
    handler.Start([&](CardData&) {
        Clock::time_point const start = Clock::now();
        std::this_thread::sleep_for(150ms);
        std::lock_guard<std::mutex> lock(mutex);
        starts.push_back(start);
        // Taken just before the read returns, so the measured gap can only be longer than the
        // handler's own pause.
        ends.push_back(Clock::now());
        enough.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Four reads give at least three gaps to check.
        ASSERT_TRUE(enough.wait_for(lock, kGenerous, [&] { return starts.size() >= 4; }));
    }
    handler.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - ends[i - 1], 200ms) << "read " << i;
    }
}

// The second Start must neither replace the running poll function nor queue behind it, so
// secondReads stays 0 even after Stop. A later Start on the same handler then has to work with a
// new function.
TEST(CredentialHandler, StartIsIgnoredWhilePollingAndAllowedAgainAfterStop)
{
    std::atomic<int> firstReads{0};
    std::atomic<int> secondReads{0};
    GetCardDataCallbackHandler handler;
    handler.Subscribe([](CardData&) {});
    handler.Start([&](CardData&) { ++firstReads; });
    handler.Start([&](CardData&) { ++secondReads; });
    EXPECT_TRUE(handler.IsPolling());
    // Bounds the loop, so a handler that never polls fails the count check below instead of
    // hanging the test.
    Clock::time_point const giveUp = Clock::now() + kGenerous;
    while (firstReads.load() < 2 && Clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
    }
    handler.Stop();
    EXPECT_FALSE(handler.IsPolling());
    handler.Stop(); // nothing to stop
    EXPECT_GE(firstReads.load(), 2);
    EXPECT_EQ(secondReads.load(), 0);

    ScriptedPoll poll({Present('C')});
    Deliveries deliveries;
    handler.Subscribe(deliveries.Callback());
    handler.Start(poll.Function());
    ASSERT_TRUE(deliveries.WaitFor(1));
    handler.Stop();
    EXPECT_EQ(deliveries.FirstBytes(), (std::vector<uint8_t>{'C'}));
}

// Without a subscription StartIfSubscribed reports false and starts nothing. With one it starts
// polling, and removing that single subscription through UnsubscribeAndStopIfLast ends it again.
TEST(CredentialHandler, StartIfSubscribedNeedsASubscription)
{
    GetCardDataCallbackHandler handler;
    EXPECT_FALSE(handler.StartIfSubscribed([](CardData&) {}));
    EXPECT_FALSE(handler.IsPolling());
    uint32_t const id = handler.Subscribe([](CardData&) {});
    EXPECT_TRUE(handler.StartIfSubscribed([](CardData&) {}));
    handler.UnsubscribeAndStopIfLast(id);
    EXPECT_FALSE(handler.IsPolling());
}

TEST(CredentialHandler, SizeParameterStartsAtThirtyTwoBytes)
{
    GetCardDataCallbackHandler handler;
    EXPECT_EQ(handler.GetCardDataSizeParameters(), VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
    handler.SetCardDataSizeParameters(VelProtocol::GetCardDataSizeParameters::EightBytes);
    EXPECT_EQ(handler.GetCardDataSizeParameters(), VelProtocol::GetCardDataSizeParameters::EightBytes);
}

// A poll function that presents a new card on every read, so the dispatch
// thread is always busy.
GetCardDataCallbackHandler::Callback EverChangingCard()
{
    // The counter is shared because a std::function may be copied, and copies must continue one
    // sequence rather than restart it. It wraps from 255 to 0, which still differs from the card
    // before.
    auto counter = std::make_shared<std::atomic<uint8_t>>(1);
    return [counter](CardData& card) { card = Card(counter->fetch_add(1), 26); };
}

TEST(CredentialHandlerThreads, SubscribeUnsubscribeStormsFromFourThreads)
{
    GetCardDataCallbackHandler handler;
    std::atomic<bool> go{false};
    std::atomic<long> calls{0};
    Clock::time_point const deadline = Clock::now() + 1500ms;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captures t by value, since the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            // Holds the threads back until all four exist, so their calls overlap from the start.
            while (!go) {
                std::this_thread::yield();
            }
            while (Clock::now() < deadline) {
                uint32_t const id = handler.Subscribe([&calls](CardData&) { ++calls; });
                if (t % 2 == 0) {
                    handler.StartIfSubscribed(EverChangingCard());
                } else {
                    // A plain Start does not ask for a subscriber, but this thread's own
                    // subscription is in place here, so polling never begins without one.
                    handler.Start(EverChangingCard());
                }
                // Pauses of 0 to 3 ms keep the threads out of step and vary which of them removes
                // the last subscription.
                std::this_thread::sleep_for(std::chrono::milliseconds(t));
                handler.UnsubscribeAndStopIfLast(id);
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // Whatever the interleaving: no subscription left, so nothing polls.
    EXPECT_FALSE(handler.HasSubscribers());
    EXPECT_FALSE(handler.IsPolling());
}

TEST(CredentialHandlerThreads, LastUnsubscribeFromInsideItsCallbackStopsWithoutJoiningItself)
{
    Deliveries later;
    auto handler = std::make_unique<GetCardDataCallbackHandler>();
    std::mutex mutex;
    std::condition_variable returned;
    bool callbackReturned = false;
    bool insideWasDispatchThread = false;
    // Captured by reference because its value is known only after Subscribe returns. The callback
    // runs only after Start below, so it sees the final value.
    uint32_t id = 0;
    id = handler->Subscribe([&](CardData&) {
        insideWasDispatchThread = handler->IsDispatchThread();
        // Runs on the dispatch thread. Waiting here for that thread to end would be waiting for
        // itself, so the stop has to finish without the join.
        handler->UnsubscribeAndStopIfLast(id);
        std::lock_guard<std::mutex> lock(mutex);
        callbackReturned = true;
        returned.notify_all();
    });
    handler->Start(EverChangingCard());
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(returned.wait_for(lock, kGenerous, [&] { return callbackReturned; }));
    }
    EXPECT_TRUE(insideWasDispatchThread);
    EXPECT_FALSE(handler->IsDispatchThread());
    // Polling already counts as stopped, although the dispatch thread may not have been joined
    // yet.
    EXPECT_FALSE(handler->IsPolling());
    EXPECT_FALSE(handler->HasSubscribers());

    // Polling can be started again; the ended dispatch thread is joined on
    // the way, and the destructor joins the rest.
    handler->Subscribe(later.Callback());
    handler->Start(EverChangingCard());
    EXPECT_TRUE(later.WaitFor(2));
    // Destroys the handler while it is still polling, so the destructor has to stop and join by
    // itself.
    handler.reset();
}

TEST(CredentialHandlerThreads, StopWaitsForTheSleepingCallbackAndItsQueuedCards)
{
    std::mutex mutex;
    std::condition_variable entered;
    int callbacks = 0;
    std::atomic<int> finished{0};
    std::atomic<int> cardsRead{0};
    GetCardDataCallbackHandler handler;
    handler.Subscribe([&](CardData&) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++callbacks;
        }
        entered.notify_all();
        std::this_thread::sleep_for(300ms);
        // Counted after the sleep, so it measures completed callbacks, not started ones.
        ++finished;
    });
    auto counter = std::make_shared<std::atomic<uint8_t>>(1);
    handler.Start([&cardsRead, counter](CardData& card) {
        card = Card(counter->fetch_add(1), 26);
        ++cardsRead;
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(entered.wait_for(lock, kGenerous, [&] { return callbacks >= 1; }));
    }
    // Let the poll thread queue a card or two behind the sleeping callback.
    std::this_thread::sleep_for(450ms);
    handler.Stop();
    EXPECT_FALSE(handler.IsPolling());
    // At least two cards show that a queue existed; with a single card the equality below would
    // prove little.
    EXPECT_GE(cardsRead.load(), 2);
    EXPECT_EQ(finished.load(), cardsRead.load()) << "every card read before Stop was delivered";
}

TEST(CredentialHandlerThreads, StopAndDestroyFromAnotherThreadWhileACallbackSubscribesAgain)
{
    // A callback that calls back into its handler while another thread
    // stops it must not deadlock: no handler lock is held while it runs.
    auto owner = std::make_unique<GetCardDataCallbackHandler>();
    // The callback uses this plain pointer, so it never touches owner, which the test thread
    // resets.
    GetCardDataCallbackHandler* const handler = owner.get();
    std::atomic<int> calls{0};
    std::atomic<bool> stopping{false};
    handler->Subscribe([&, handler](CardData&) {
        ++calls;
        if (stopping) {
            return;
        }
        uint32_t const extra = handler->Subscribe([](CardData&) {});
        handler->Start(EverChangingCard());
        // The outer subscription is still registered, so extra is normally not the last one and
        // polling goes on.
        handler->UnsubscribeAndStopIfLast(extra);
    });
    handler->Start(EverChangingCard());
    while (calls.load() < 3) {
        std::this_thread::sleep_for(10ms);
    }
    stopping = true;
    // A callback already past its check may start polling once more.
    do {
        handler->Stop();
    } while (handler->IsPolling());
    owner.reset();
    // Reaching this line is the result: a deadlock would have hung the test earlier.
    SUCCEED();
}

// Uses a process of its own because identifiers count from 1 per process, and other tests here
// would already have used some.
TEST(CredentialHandlerChild, ErrorLinesAndFirstIdentifiersOfTheProcess)
{
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("credential_handler_child"),
                                                 {"logs"}, {{"VEL_LOG_LEVEL", "error"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("ids: 1 2 3 4 5 6\n"), std::string::npos) << result.out;
    // The lines cover three kinds of failure, for polling and for callbacks alike: a
    // ReaderException, another standard exception and a thrown value of unknown type. The
    // bad_function_call lines show what calling an empty std::function leads to.
    char const* const expected[] = {
        "[READER] GetCardDataCallbackHandler: ReaderException occurred while polling the reader: Operation "
        "'GetCardData' failed\n",
        "[READER] GetCardDataCallbackHandler: Exception occurred while polling the reader: read broke\n",
        "[READER] GetCardDataCallbackHandler: Unknown exception occurred while polling the reader.\n",
        "[READER] GetCardDataCallbackHandler: ReaderException occurred while executing callback 1: Reader is being "
        "destroyed\n",
        "[READER] GetCardDataCallbackHandler: Exception occurred while executing callback 2: callback broke\n",
        "[READER] GetCardDataCallbackHandler: Unknown exception occurred while executing callback 3\n",
        "[READER] GetCardDataCallbackHandler: Exception occurred while executing callback 4: bad_function_call\n",
        "[READER] GetCardDataCallbackHandler: Exception occurred while polling the reader: bad_function_call\n",
    };
    // Each text is searched for separately, so neither the order of the lines nor other output
    // between them matters.
    for (char const* line : expected) {
        EXPECT_NE(result.out.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << result.out;
    }
}

TEST(CredentialHandlerChild, LogsNothingBelowTheChannelLevel)
{
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("credential_handler_child"),
                                                 {"logs"}, {{"VEL_LOG_LEVEL", "critical"}}, ".");
    // Checked first, so that a child which died early is not mistaken for a quiet one.
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("GetCardDataCallbackHandler"), std::string::npos) << result.out;
}

TEST(CredentialHandlerChild, ProcessExitsCleanlyWithARunningHandler)
{
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("credential_handler_child"),
                                                 {"exit-running"}, {{"VEL_LOG_LEVEL", "error"}}, ".");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("returning with a running handler"), std::string::npos) << result.out;
    // Catches sanitizer reports on the error stream when the child is built with one.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

} // namespace
