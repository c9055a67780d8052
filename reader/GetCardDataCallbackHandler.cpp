/*
 * Polls a reader on one thread and hands each newly seen card to the subscribers on a second
 * thread, so a slow callback does not hold up polling. The two threads share a PollRun: the poll
 * thread drops repeats and queues cards, the dispatch thread drains the queue. Stopping detaches
 * the run under the life-cycle lock, then joins its threads without that lock, poll thread first.
 * A run stopped from within its own callback is parked in retired_ until another thread can join
 * it. At process exit every live handler is stopped and further starts are refused.
 */
#include "reader/GetCardDataCallbackHandler.h"

#include <chrono>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "ReaderException.h"
#include "common/LogManager.h"

namespace {

// Taken first, so the logging manager is built before, and destroyed after,
// everything below.
std::unique_ptr<LogManager>& gLogManager = GetLogManager(false, true);

constexpr char const* kChannel = "READER";
// Counted from the end of one poll to the start of the next, so a slow poll lengthens the period:
// a poll of 50 ms gives about 250 ms.
constexpr std::chrono::milliseconds kPollPause{200};
constexpr std::size_t kCardBytes = 32;

// Shared by all handlers, so two of them do not hand out the same id until the counter wraps.
std::atomic<uint32_t> gNextSubscriptionId{1};

// The handler whose dispatch loop runs on this thread, if any.
thread_local Vel::GetCardDataCallbackHandler const* tDispatchingHandler = nullptr;

// Blank card in the form CardData::IsEmpty accepts: zero bits and nothing but zero bytes. It
// doubles as the "no card present" value of lastCard_.
Vel::CardData EmptyCard()
{
    Vel::CardData card;
    card.data.assign(kCardBytes, 0);
    card.bitCount = 0;
    return card;
}

// Every handler alive in the process. Never destroyed, so a handler made or
// destroyed during exit still finds it.
struct LiveHandlers {
    std::mutex mutex;
    std::unordered_set<Vel::GetCardDataCallbackHandler*> handlers;
    // Atomic because StartLocked reads it without the registry mutex. Taking that mutex there
    // would reverse the order used at exit, registry first and life-cycle second, and could
    // deadlock.
    std::atomic<bool> closed{false};
};

LiveHandlers& Live()
{
    static LiveHandlers* live = new LiveHandlers();
    return *live;
}

// Built on the first start, after every static the library builds at load,
// so its destructor runs before theirs and before the logging manager's: no
// poll or dispatch thread outlives what it uses.
struct ExitStopper {
    ExitStopper() = default;
    ExitStopper(ExitStopper const&) = delete;
    ExitStopper& operator=(ExitStopper const&) = delete;
    ~ExitStopper() { Vel::GetCardDataCallbackHandler::StopAllForExit(); }
};

void EnsureExitStopper()
{
    // The function-local static is built once, even when several threads start handlers together,
    // and its destructor is registered at that moment.
    static ExitStopper stopper;
}

} // namespace

namespace Vel {

// State of one start-to-stop cycle. Each start gets a new one, so a run that is still winding down
// cannot be revived or confused by the flags of its successor.
struct GetCardDataCallbackHandler::PollRun {
    Callback pollFunction;
    // The two flags are separate because the threads end in sequence: polling is cleared first,
    // dispatching only after the poll thread has been joined.
    std::atomic<bool> polling{true};
    std::atomic<bool> dispatching{true};
    // Set by the dispatch thread as it leaves its loop, so a later start can tell which parked
    // runs can be joined without waiting for a callback.
    std::atomic<bool> dispatchFinished{false};

    std::mutex pollMutex;
    std::condition_variable pollCondition;

    // Guards the queue and the clearing of dispatching, so the dispatch thread cannot miss the
    // final wake-up between its check and its wait.
    std::mutex queueMutex;
    std::condition_variable queueCondition;
    std::deque<CardData> queue;

    std::thread pollThread;
    std::thread dispatchThread;
};

GetCardDataCallbackHandler::GetCardDataCallbackHandler()
    : lastCard_(EmptyCard())
{
    LiveHandlers& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.handlers.insert(this);
}

GetCardDataCallbackHandler::~GetCardDataCallbackHandler()
{
    {
        // Leaving the registry first means an exit sweep either has finished with this handler or
        // will not see it; the lock waits for a sweep in progress.
        LiveHandlers& live = Live();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.handlers.erase(this);
    }
    {
        // No callback may start a new run behind the destructor's back.
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        closing_ = true;
    }
    Stop();
    std::vector<std::unique_ptr<PollRun>> retired;
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        // A second look is needed: a callback that called Stop itself may have parked its run
        // after the Stop above had checked the list.
        retired = TakeRetiredLocked(false);
    }
    FinishStop(nullptr, std::move(retired));
}

uint32_t GetCardDataCallbackHandler::Subscribe(Callback callback)
{
    auto owned = std::make_shared<Callback const>(std::move(callback));
    uint32_t id = gNextSubscriptionId.fetch_add(1);
    // Zero is never returned as an id. After 4294967295 the counter wraps, the fetch gives 0, and
    // the second fetch gives 1.
    if (id == 0) {
        id = gNextSubscriptionId.fetch_add(1);
    }
    std::lock_guard<std::mutex> lock(subscriptionMutex_);
    subscriptions_[id] = std::move(owned);
    return id;
}

// Returns the callback instead of destroying it, so the caller decides when its captures go. An
// unknown id gives null.
std::shared_ptr<GetCardDataCallbackHandler::Callback const> GetCardDataCallbackHandler::EraseSubscription(uint32_t id)
{
    std::shared_ptr<Callback const> removed;
    std::lock_guard<std::mutex> lock(subscriptionMutex_);
    auto const found = subscriptions_.find(id);
    if (found != subscriptions_.end()) {
        removed = std::move(found->second);
        subscriptions_.erase(found);
    }
    return removed;
}

void GetCardDataCallbackHandler::Unsubscribe(uint32_t id)
{
    // Destroyed after the lock: a callback's captures may do anything in
    // their destructor.
    std::shared_ptr<Callback const> const removed = EraseSubscription(id);
}

bool GetCardDataCallbackHandler::HasSubscribers() const
{
    std::lock_guard<std::mutex> lock(subscriptionMutex_);
    return !subscriptions_.empty();
}

void GetCardDataCallbackHandler::SetCardDataSizeParameters(VelProtocol::GetCardDataSizeParameters size)
{
    std::lock_guard<std::mutex> lock(sizeMutex_);
    size_ = size;
}

VelProtocol::GetCardDataSizeParameters GetCardDataCallbackHandler::GetCardDataSizeParameters() const
{
    std::lock_guard<std::mutex> lock(sizeMutex_);
    return size_;
}

// The caller must hold lifecycleMutex_. Null means either that the run started or that none was
// allowed, because one is active, the handler is closing or the process is exiting. A non-null
// result is a run whose threads could not both be created; it comes with failure set and must go
// to FinishStop.
std::unique_ptr<GetCardDataCallbackHandler::PollRun>
GetCardDataCallbackHandler::StartLocked(Callback pollFunction, std::exception_ptr& failure)
{
    if (run_ || closing_ || Live().closed.load()) {
        return nullptr;
    }
    EnsureExitStopper();
    auto run = std::make_unique<PollRun>();
    run->pollFunction = std::move(pollFunction);
    // Moving the unique_ptr into run_ leaves the object where it is, so the threads can keep using
    // this address.
    PollRun* const started = run.get();
    try {
        run->dispatchThread = std::thread([this, started] { DispatchLoop(*started); });
        run->pollThread = std::thread([this, started] { PollLoop(*started); });
    } catch (...) {
        // Handed back, so the caller ends a dispatch thread that did start
        // once the life-cycle lock is released.
        failure = std::current_exception();
        run->polling = false;
        return run;
    }
    run_ = std::move(run);
    return nullptr;
}

void GetCardDataCallbackHandler::Start(Callback pollFunction)
{
    std::vector<std::unique_ptr<PollRun>> finished;
    std::unique_ptr<PollRun> failed;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        // Only runs whose dispatch loop has ended are collected, so starting does not wait for a
        // callback that is still busy.
        finished = TakeRetiredLocked(true);
        failed = StartLocked(std::move(pollFunction), failure);
    }
    // Must follow the unlock: FinishStop may take the life-cycle lock itself, and a callback being
    // waited for may need it too. The failure is rethrown only after the half-started run has been
    // cleaned up.
    FinishStop(std::move(failed), std::move(finished));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool GetCardDataCallbackHandler::StartIfSubscribed(Callback pollFunction)
{
    std::vector<std::unique_ptr<PollRun>> finished;
    std::unique_ptr<PollRun> failed;
    std::exception_ptr failure;
    bool polling = false;
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        finished = TakeRetiredLocked(true);
        // Checked under the life-cycle lock, which UnsubscribeAndStopIfLast also holds, so that
        // call cannot remove the last subscriber between this check and the start.
        if (HasSubscribers()) {
            failed = StartLocked(std::move(pollFunction), failure);
        }
        // Also true when an earlier run was already active; in that case the new poll function is
        // dropped and the old one stays in use.
        polling = run_ != nullptr;
    }
    FinishStop(std::move(failed), std::move(finished));
    if (failure) {
        std::rethrow_exception(failure);
    }
    return polling;
}

// Returns once both threads have ended, and cards already queued are still delivered first. Called
// from a callback, it waits for the poll thread only. Without an active run it still joins parked
// ones.
void GetCardDataCallbackHandler::Stop()
{
    std::unique_ptr<PollRun> run;
    std::vector<std::unique_ptr<PollRun>> retired;
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        run = DetachRunLocked();
        retired = TakeRetiredLocked(false);
    }
    FinishStop(std::move(run), std::move(retired));
}

// Removal, the check for remaining subscribers and the detaching form one step under the
// life-cycle lock. An unknown id also stops the run when nobody is subscribed.
void GetCardDataCallbackHandler::UnsubscribeAndStopIfLast(uint32_t id)
{
    std::shared_ptr<Callback const> removed;
    std::unique_ptr<PollRun> run;
    std::vector<std::unique_ptr<PollRun>> retired;
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        removed = EraseSubscription(id);
        if (!HasSubscribers()) {
            run = DetachRunLocked();
            retired = TakeRetiredLocked(false);
        }
    }
    FinishStop(std::move(run), std::move(retired));
    // Released last, with no lock held and after the joins, because destroying the captures can
    // run arbitrary code.
    removed.reset();
}

// Turns false as soon as a stop detaches the run, which can be before its threads have ended.
bool GetCardDataCallbackHandler::IsPolling() const
{
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    return run_ != nullptr;
}

bool GetCardDataCallbackHandler::IsDispatchThread() const
{
    return tDispatchingHandler == this;
}

// The caller must hold lifecycleMutex_. Clearing run_ here gives the run a single owner, so two
// concurrent stops cannot both join its threads.
std::unique_ptr<GetCardDataCallbackHandler::PollRun> GetCardDataCallbackHandler::DetachRunLocked()
{
    std::unique_ptr<PollRun> run = std::move(run_);
    if (run) {
        // Cleared under the wait's own mutex, so a poll thread between its
        // check and its wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(run->pollMutex);
        run->polling = false;
    }
    return run;
}

std::vector<std::unique_ptr<GetCardDataCallbackHandler::PollRun>>
GetCardDataCallbackHandler::TakeRetiredLocked(bool finishedOnly)
{
    std::vector<std::unique_ptr<PollRun>> taken;
    std::vector<std::unique_ptr<PollRun>> kept;
    std::thread::id const self = std::this_thread::get_id();
    for (auto& run : retired_) {
        // A thread cannot join itself, so a run whose dispatch thread is the caller stays parked
        // for someone else.
        bool const mine = run->dispatchThread.get_id() == self;
        if (!mine && (!finishedOnly || run->dispatchFinished.load())) {
            taken.push_back(std::move(run));
        } else {
            kept.push_back(std::move(run));
        }
    }
    retired_ = std::move(kept);
    return taken;
}

// The caller must not hold lifecycleMutex_, which is not recursive and is taken below. Either
// argument may be empty.
void GetCardDataCallbackHandler::FinishStop(std::unique_ptr<PollRun> run,
                                            std::vector<std::unique_ptr<PollRun>> retired)
{
    if (run) {
        run->pollCondition.notify_all();
        // Not joinable when thread creation failed in StartLocked, and the same holds for the
        // dispatch thread below.
        if (run->pollThread.joinable()) {
            run->pollThread.join();
        }
        // Only now: the poll thread queues nothing more, and the dispatch
        // thread leaves once the queue is empty.
        {
            std::lock_guard<std::mutex> lock(run->queueMutex);
            run->dispatching = false;
        }
        run->queueCondition.notify_all();
        if (run->dispatchThread.get_id() == std::this_thread::get_id()) {
            // Inside a callback: the dispatch thread ends after it, and
            // another thread joins it.
            std::lock_guard<std::mutex> lock(lifecycleMutex_);
            retired_.push_back(std::move(run));
        } else if (run->dispatchThread.joinable()) {
            run->dispatchThread.join();
        }
    }
    for (auto& old : retired) {
        if (old->dispatchThread.joinable()) {
            old->dispatchThread.join();
        }
    }
}

void GetCardDataCallbackHandler::ResetLastCard()
{
    std::lock_guard<std::mutex> lock(lastCardMutex_);
    lastCard_ = EmptyCard();
}

// Queues a card only when it differs from the last one seen. Polls giving A, A, empty, A queue A
// twice: the second is a repeat, and the empty poll clears the memory so the third counts as a new
// presentation.
void GetCardDataCallbackHandler::OfferCard(PollRun& run, CardData const& card)
{
    {
        std::lock_guard<std::mutex> lock(lastCardMutex_);
        if (card.IsEmpty()) {
            lastCard_ = EmptyCard();
            return;
        }
        if (card == lastCard_) {
            return;
        }
        lastCard_ = card;
    }
    {
        std::lock_guard<std::mutex> lock(run.queueMutex);
        run.queue.push_back(card);
    }
    // One waiter is enough, since only the run's dispatch thread waits on this condition.
    run.queueCondition.notify_one();
}

void GetCardDataCallbackHandler::PollLoop(PollRun& run)
{
    if (!run.polling) {
        return;
    }
    for (;;) {
        // A fresh blank for each round, so a poll function that leaves it untouched reports no
        // card instead of the previous one.
        CardData card = EmptyCard();
        try {
            // An empty poll function throws std::bad_function_call.
            run.pollFunction(card);
            OfferCard(run, card);
        } catch (ReaderException const& e) {
            LogError(gLogManager, kChannel,
                     fmt::format("GetCardDataCallbackHandler: ReaderException occurred while polling the reader: {}",
                                 e.GetMessage()));
            // Forgetting the card after an error means one that is still present is reported again
            // when polling recovers.
            ResetLastCard();
        } catch (std::exception const& e) {
            LogError(gLogManager, kChannel,
                     fmt::format("GetCardDataCallbackHandler: Exception occurred while polling the reader: {}",
                                 e.what()));
            ResetLastCard();
        } catch (...) {
            LogError(gLogManager, kChannel,
                     "GetCardDataCallbackHandler: Unknown exception occurred while polling the reader.");
            ResetLastCard();
        }
        {
            std::unique_lock<std::mutex> lock(run.pollMutex);
            // A fixed deadline keeps spurious wake-ups from stretching the pause, while a stop
            // ends it early through the predicate.
            auto const until = std::chrono::steady_clock::now() + kPollPause;
            run.pollCondition.wait_until(lock, until, [&run] { return !run.polling.load(); });
        }
        if (!run.polling) {
            return;
        }
    }
}

void GetCardDataCallbackHandler::DispatchLoop(PollRun& run)
{
    tDispatchingHandler = this;
    for (;;) {
        CardData card;
        {
            std::unique_lock<std::mutex> lock(run.queueMutex);
            // The queue is tested before the flag, so with two cards left at a stop both are
            // delivered before the thread leaves.
            while (run.queue.empty()) {
                if (!run.dispatching) {
                    run.dispatchFinished = true;
                    return;
                }
                run.queueCondition.wait(lock);
            }
            card = std::move(run.queue.front());
            run.queue.pop_front();
        }
        std::vector<std::pair<uint32_t, std::shared_ptr<Callback const>>> callbacks;
        {
            // Callbacks run from a copy without the lock, so they may subscribe or unsubscribe
            // themselves. The shared pointers keep each one alive, so a callback removed during
            // this round can still receive the current card.
            std::lock_guard<std::mutex> lock(subscriptionMutex_);
            callbacks.assign(subscriptions_.begin(), subscriptions_.end());
        }
        for (auto const& [id, callback] : callbacks) {
            // Caught per callback, so one that throws neither ends the thread nor keeps the card
            // from the others.
            try {
                // An empty callback throws std::bad_function_call.
                (*callback)(card);
            } catch (ReaderException const& e) {
                LogError(gLogManager, kChannel,
                         fmt::format("GetCardDataCallbackHandler: ReaderException occurred while executing callback "
                                     "{}: {}",
                                     id, e.GetMessage()));
            } catch (std::exception const& e) {
                LogError(gLogManager, kChannel,
                         fmt::format("GetCardDataCallbackHandler: Exception occurred while executing callback {}: {}",
                                     id, e.what()));
            } catch (...) {
                LogError(gLogManager, kChannel,
                         fmt::format("GetCardDataCallbackHandler: Unknown exception occurred while executing callback "
                                     "{}",
                                     id));
            }
        }
    }
}

void GetCardDataCallbackHandler::StopAllForExit()
{
    LiveHandlers& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    // Set before the handlers are stopped: a start that already holds a life-cycle lock is seen by
    // the Stop below, and a later one finds the flag and is refused.
    live.closed = true;
    for (GetCardDataCallbackHandler* handler : live.handlers) {
        handler->Stop();
        std::vector<std::unique_ptr<PollRun>> retired;
        {
            std::lock_guard<std::mutex> lifecycle(handler->lifecycleMutex_);
            // Picks up a run that its own callback parked while the Stop above was under way.
            retired = handler->TakeRetiredLocked(false);
        }
        handler->FinishStop(nullptr, std::move(retired));
    }
}

} // namespace Vel
