// Many threads on the C interface at once, for ThreadSanitizer: sixteen
// threads each with a reader of their own (open, Init, subscribe, read, close)
// and sixteen threads sharing one reader while its subscribers receive a
// series of cards. Each test runs for a bounded time, then checks that no
// hidapi handle and no thread is left behind and that every card presented
// reached every subscriber exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CReaderDefinition.h"
#include "SimulatedFeatureReportReader.h"
#include "UsbDefinition.h"
#include "Velmora.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kVendorId = VelProtocol::UsbReaderFilter::kMakerVendorId;
constexpr uint16_t kProductId = 0x0001;
constexpr int kThreads = 16;
constexpr auto kPatience = std::chrono::seconds(5);

/// Threads of this process now.
int ThreadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                ++count;
            }
        }
        closedir(dir);
    }
    return count;
}

/// Waits (bounded) for the threads the library stopped to be gone.
int ThreadCountSettled(int expected)
{
    int count = ThreadCount();
    for (auto const until = Clock::now() + kPatience; count > expected && Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = ThreadCount();
    }
    return count;
}

std::string Describe(VelResult const& r) { return std::string(r.Message, strnlen(r.Message, sizeof r.Message)); }

VelReaderDefinition Definition(std::string const& serial)
{
    return VelTestSupport::ToC(
        VelTestSupport::UsbDefinition(VelCommon::ProtocolType::FeatureReport, kVendorId, kProductId, serial));
}

std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> AddReader(int index)
{
    auto reader = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
    std::wstring const serial = L"LOAD-" + std::to_wstring(index);
    HidApiStandIn::AddDevice({"/dev/hidraw" + std::to_string(100 + index), kVendorId, kProductId, serial, L"Reader",
                              std::nullopt, reader});
    return reader;
}

/// A card whose first two bytes name it.
void Present(VelTestSupport::SimulatedFeatureReportReader& reader, uint8_t owner, uint8_t serial)
{
    reader.WithState([owner, serial](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData.fill(0);
        s.cardData[0] = owner;
        s.cardData[1] = serial;
    });
}

/// Every delivery, by subscriber and card. The C callback has no context
/// argument, so each subscriber is a function of its own.
struct DeliveryLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::pair<int, uint16_t>, int> counts; // (subscriber, card) -> deliveries
    std::map<int, int> bySubscriber;

    void Add(int subscriber, uint8_t const* card)
    {
        std::lock_guard<std::mutex> lock(mutex);
        uint16_t const key = static_cast<uint16_t>(card[0] << 8 | card[1]);
        ++counts[{subscriber, key}];
        ++bySubscriber[subscriber];
        changed.notify_all();
    }
    bool WaitFor(int subscriber, uint16_t card)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return counts.count({subscriber, card}) != 0; });
    }
};

DeliveryLog& Log()
{
    static DeliveryLog log;
    return log;
}

template <int Subscriber>
void Deliver(uint8_t const* card, uint32_t bitCount)
{
    if (bitCount != 0) {
        Log().Add(Subscriber, card);
    }
}

template <int... I>
std::vector<VelCredentialCallback> MakeCallbacks(std::integer_sequence<int, I...>)
{
    return {&Deliver<I>...};
}

std::vector<VelCredentialCallback> const& Callbacks()
{
    static std::vector<VelCredentialCallback> const callbacks =
        MakeCallbacks(std::make_integer_sequence<int, kThreads + 4>{});
    return callbacks;
}

class ReaderLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(Log().mutex);
            Log().counts.clear();
            Log().bySubscriber.clear();
        }
        // A sanitizer's runtime starts a helper thread of its own with the
        // first thread the process makes: let that happen before counting.
        std::thread([] {}).join();
        threadsBefore_ = ThreadCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0) << "hidapi handles left open";
        EXPECT_EQ(HidApiStandIn::InvalidHandleUses(), 0);
        EXPECT_EQ(ThreadCountSettled(threadsBefore_), threadsBefore_) << "threads left behind";
    }

    HidApiStandIn::Scope scope_;
    int threadsBefore_ = 0;
};

TEST_F(ReaderLoad, SixteenThreadsEachWithTheirOwnReader)
{
    std::vector<std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader>> readers;
    for (int i = 0; i < kThreads; ++i) {
        readers.push_back(AddReader(i));
        Present(*readers.back(), static_cast<uint8_t>(i + 1), 1);
    }
    auto const started = Clock::now();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &failures] {
            VelResult result;
            VelReaderDefinition const definition = Definition("LOAD-" + std::to_string(i));
            void* handle = VelReader_Open(&result, &definition, 1);
            if (handle == nullptr) {
                ++failures;
                ADD_FAILURE() << "open " << i << ": " << Describe(result);
                return;
            }
            Vel_Init(&result, handle);
            EXPECT_FALSE(result.HasException) << Describe(result);
            uint32_t const id = VelReader_OnCredentialPresented(&result, handle, Callbacks()[i], 1);
            EXPECT_NE(id, 0u) << Describe(result);
            uint8_t card[32];
            uint32_t bits = 0;
            VelReader_GetCardData(&result, handle, card, sizeof card, &bits, 1);
            EXPECT_FALSE(result.HasException) << Describe(result);
            EXPECT_EQ(card[0], i + 1);
            EXPECT_TRUE(Log().WaitFor(i, static_cast<uint16_t>((i + 1) << 8 | 1))) << "reader " << i;
            VelReader_UnsubscribeCredentialCallback(&result, handle, id);
            EXPECT_FALSE(result.HasException) << Describe(result);
            Vel_Close(&result, handle);
            EXPECT_FALSE(result.HasException) << Describe(result);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    std::lock_guard<std::mutex> lock(Log().mutex);
    for (int i = 0; i < kThreads; ++i) {
        // Each reader's own card, once, and no other reader's card.
        EXPECT_EQ(Log().bySubscriber[i], 1) << "subscriber " << i;
        EXPECT_EQ((Log().counts[{i, static_cast<uint16_t>((i + 1) << 8 | 1)}]), 1) << "subscriber " << i;
    }
}

TEST_F(ReaderLoad, SixteenThreadsShareOneReaderWhileItsSubscribersReceiveEveryCard)
{
    auto reader = AddReader(0);
    VelResult result;
    VelReaderDefinition const definition = Definition("LOAD-0");
    void* handle = VelReader_Open(&result, &definition, 1);
    ASSERT_NE(handle, nullptr) << Describe(result);
    Vel_Init(&result, handle);
    ASSERT_FALSE(result.HasException) << Describe(result);

    constexpr int kSubscribers = 4;
    std::vector<uint32_t> ids;
    for (int s = 0; s < kSubscribers; ++s) {
        ids.push_back(VelReader_OnCredentialPresented(&result, handle, Callbacks()[kThreads + s], 1));
        ASSERT_NE(ids.back(), 0u) << Describe(result);
    }
    // The poller delivers a card to those subscribed when it first sees it: a
    // card already waiting at the first subscription could reach that
    // subscriber alone, so the first card comes only once all four are in.
    Present(*reader, 0x77, 1);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, handle, &stop, &reads] {
            while (!stop.load()) {
                VelResult r;
                if (i % 2 == 0) {
                    uint8_t card[32];
                    uint32_t bits = 0;
                    VelReader_GetCardData(&r, handle, card, sizeof card, &bits, 1);
                    EXPECT_FALSE(r.HasException) << Describe(r);
                    EXPECT_EQ(card[0], 0x77);
                } else {
                    uint8_t volume = 0;
                    VelReader_GetBeeperVolume(&r, handle, &volume);
                    EXPECT_FALSE(r.HasException) << Describe(r);
                }
                ++reads;
            }
        });
    }

    // Cards one after the other: each stays until every subscriber has it.
    constexpr int kCards = 6;
    auto const started = Clock::now();
    for (int c = 1; c <= kCards; ++c) {
        Present(*reader, 0x77, static_cast<uint8_t>(c));
        for (int s = 0; s < kSubscribers; ++s) {
            EXPECT_TRUE(Log().WaitFor(kThreads + s, static_cast<uint16_t>(0x77 << 8 | c)))
                << "card " << c << " subscriber " << s;
        }
    }
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_GT(reads.load(), kThreads);
    for (uint32_t id : ids) {
        VelReader_UnsubscribeCredentialCallback(&result, handle, id);
        EXPECT_FALSE(result.HasException) << Describe(result);
    }
    Vel_Close(&result, handle);
    EXPECT_FALSE(result.HasException) << Describe(result);

    std::lock_guard<std::mutex> lock(Log().mutex);
    for (int s = 0; s < kSubscribers; ++s) {
        // Every card once, to every subscriber.
        EXPECT_EQ(Log().bySubscriber[kThreads + s], kCards) << "subscriber " << s;
        for (int c = 1; c <= kCards; ++c) {
            EXPECT_EQ((Log().counts[{kThreads + s, static_cast<uint16_t>(0x77 << 8 | c)}]), 1)
                << "card " << c << " subscriber " << s;
        }
    }
}

} // namespace
