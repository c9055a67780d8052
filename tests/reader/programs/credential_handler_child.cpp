// Child program of the credential handler tests. Modes:
//   logs          - polls that fail in three ways, then one card handed to
//                   four callbacks that fail in four ways; prints the
//                   subscription identifiers of two handlers ("ids: ...").
//   exit-running  - returns from main while a handler polls and a callback
//                   is still running; the process must end cleanly.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "ReaderException.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace {

Vel::CardData Card(uint8_t first, uint32_t bits)
{
    Vel::CardData card;
    card.data.assign(32, 0);
    card.data[0] = first;
    card.bitCount = bits;
    return card;
}

int RunLogs()
{
    Vel::GetCardDataCallbackHandler handler;
    Vel::GetCardDataCallbackHandler other;
    std::mutex mutex;
    std::condition_variable delivered;
    bool lastCalled = false;

    uint32_t const a = handler.Subscribe([](Vel::CardData&) {
        throw Vel::ReaderException("Reader is being destroyed", "Reader", 83, "operator()");
    });
    uint32_t const b = handler.Subscribe([](Vel::CardData&) { throw std::runtime_error("callback broke"); });
    uint32_t const c = handler.Subscribe([](Vel::CardData&) { throw 42; });
    uint32_t const d = handler.Subscribe(Vel::GetCardDataCallbackHandler::Callback());
    uint32_t const e = other.Subscribe([](Vel::CardData&) {});
    uint32_t const f = handler.Subscribe([&](Vel::CardData&) {
        std::lock_guard<std::mutex> lock(mutex);
        lastCalled = true;
        delivered.notify_all();
    });
    std::printf("ids: %u %u %u %u %u %u\n", a, b, c, d, e, f);
    std::fflush(stdout);

    std::atomic<int> reads{0};
    handler.Start([&reads](Vel::CardData& card) {
        switch (reads++) {
        case 0:
            throw Vel::ReaderException("Operation 'GetCardData' failed", "Reader", 227, "ExecuteWithCapabilityCheck");
        case 1:
            throw std::runtime_error("read broke");
        case 2:
            throw 7;
        case 3:
            card = Card(0x5A, 26);
            return;
        default:
            return;
        }
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!delivered.wait_for(lock, std::chrono::seconds(20), [&] { return lastCalled; })) {
            std::printf("timed out\n");
            return 3;
        }
    }
    handler.Stop();

    // A handler without a poll function logs its own kind of failure.
    Vel::GetCardDataCallbackHandler empty;
    empty.Start(Vel::GetCardDataCallbackHandler::Callback());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    empty.Stop();
    return 0;
}

int RunExitRunning()
{
    // Leaked on purpose, as a reader still open at exit is; the threads use
    // only this state, which lives to the end of the process.
    struct State {
        Vel::GetCardDataCallbackHandler handler;
        std::mutex mutex;
        std::condition_variable entered;
        bool inCallback = false;
        std::atomic<uint8_t> next{1};
    };
    auto* state = new State();
    state->handler.Subscribe([state](Vel::CardData&) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->inCallback = true;
        }
        state->entered.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    state->handler.Start([state](Vel::CardData& card) {
        uint8_t const value = state->next++;
        if (value % 3 == 0) {
            throw std::runtime_error("read broke");
        }
        card = Card(value, 26);
    });
    std::unique_lock<std::mutex> lock(state->mutex);
    state->entered.wait_for(lock, std::chrono::seconds(20), [state] { return state->inCallback; });
    std::printf("returning with a running handler\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    if (mode == "logs") {
        return RunLogs();
    }
    if (mode == "exit-running") {
        return RunExitRunning();
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
