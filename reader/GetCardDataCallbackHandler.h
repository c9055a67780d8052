#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CardData.h"
#include "ProtocolTypes.h"

namespace Vel {

/// A reader's credential poller and dispatcher.
///
/// While started, a poll thread calls the poll function with a fresh record
/// of 32 zero bytes, waits 200 ms after the end of each read and queues a card
/// that is present and differs from the last one queued; a read that finds no
/// card, or fails, clears the last card, so the same card is queued again
/// after it. A dispatch thread hands every queued card, oldest first, to each
/// subscribed callback in turn, with no lock of the handler held.
///
/// Threads: every operation may be called from any thread, callbacks
/// included. Start and Stop are serialised by a life-cycle lock of their own,
/// which is never held while a thread is joined or a callback runs. A stop
/// asked from inside a callback (on the dispatch thread) stops polling at
/// once and lets the dispatch thread end after its callback; another thread
/// joins it later (the next Start, a Stop from another thread, or the
/// destructor). The poll function must not stop its own handler.
/// Handlers still running when the process exits or the library is unloaded
/// are stopped before the logging manager goes.
class GetCardDataCallbackHandler {
public:
    using Callback = std::function<void(CardData&)>;

    GetCardDataCallbackHandler();
    /// Stops and joins both threads. Must not run inside one of this
    /// handler's own callbacks.
    ~GetCardDataCallbackHandler();
    GetCardDataCallbackHandler(GetCardDataCallbackHandler const&) = delete;
    GetCardDataCallbackHandler& operator=(GetCardDataCallbackHandler const&) = delete;

    /// Adds the callback under a new process-wide identifier (1, 2, 3, ...;
    /// never 0) and returns the identifier. Starts nothing.
    uint32_t Subscribe(Callback callback);
    /// Removes the subscription; an unknown identifier is ignored. Stops
    /// nothing.
    void Unsubscribe(uint32_t id);
    bool HasSubscribers() const;

    void SetCardDataSizeParameters(VelProtocol::GetCardDataSizeParameters size);
    VelProtocol::GetCardDataSizeParameters GetCardDataSizeParameters() const;

    /// Starts polling with the given poll function. Does nothing (and drops
    /// the function) when polling is already on, or once the process is
    /// exiting. Throws std::system_error when a thread cannot be made; then
    /// nothing is left running.
    void Start(Callback pollFunction);
    /// Start, but only when there is at least one subscription, decided under
    /// the life-cycle lock so that a concurrent last Unsubscribe either comes
    /// before (nothing starts) or after (it stops what started). Returns
    /// whether polling is on afterwards.
    bool StartIfSubscribed(Callback pollFunction);
    /// Stops polling; every card queued before is delivered before Stop
    /// returns, except when called from this handler's own dispatch thread
    /// (the remaining cards are then delivered after the running callback).
    /// Does nothing when polling is off.
    void Stop();
    /// Removes the subscription and, when it was the last one, stops polling,
    /// as one step against concurrent starts.
    void UnsubscribeAndStopIfLast(uint32_t id);

    /// True when polling is on.
    bool IsPolling() const;
    /// True when the calling thread is one of this handler's dispatch threads,
    /// that is, when it runs inside one of its callbacks.
    bool IsDispatchThread() const;

    /// Stops every live handler of the process; later starts do nothing. Runs
    /// at exit and library unload; callable directly for tests.
    static void StopAllForExit();

private:
    struct PollRun;

    // Caller holds lifecycleMutex_: takes the current run out and clears its
    // polling flag.
    std::unique_ptr<PollRun> DetachRunLocked();
    // Caller holds lifecycleMutex_: takes out every retired run that this
    // thread may join (finishedOnly: only those whose thread has ended).
    std::vector<std::unique_ptr<PollRun>> TakeRetiredLocked(bool finishedOnly);
    // Without the life-cycle lock: ends a detached run and joins retired ones.
    void FinishStop(std::unique_ptr<PollRun> run, std::vector<std::unique_ptr<PollRun>> retired);
    // Caller holds lifecycleMutex_. When a thread cannot be made, stores the
    // failure and returns the half-started run for FinishStop.
    std::unique_ptr<PollRun> StartLocked(Callback pollFunction, std::exception_ptr& failure);
    std::shared_ptr<Callback const> EraseSubscription(uint32_t id);

    void PollLoop(PollRun& run);
    void DispatchLoop(PollRun& run);
    void OfferCard(PollRun& run, CardData const& card);
    void ResetLastCard();

    mutable std::mutex lifecycleMutex_;
    std::unique_ptr<PollRun> run_;
    std::vector<std::unique_ptr<PollRun>> retired_;
    bool closing_ = false;

    mutable std::mutex subscriptionMutex_;
    std::unordered_map<uint32_t, std::shared_ptr<Callback const>> subscriptions_;

    mutable std::mutex sizeMutex_;
    VelProtocol::GetCardDataSizeParameters size_ = VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes;

    // Read and written by poll threads only; a lock because the poll thread
    // of a run being stopped may still overlap the next run's for one read.
    std::mutex lastCardMutex_;
    CardData lastCard_;
};

} // namespace Vel
