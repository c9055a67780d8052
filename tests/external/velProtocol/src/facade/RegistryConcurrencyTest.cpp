#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FacadeTestSupport.h"
#include "SimulatedFeatureReportReader.h"
#include "facade/ProtocolFacade.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

using FacadeTests::Describe;
using FacadeTests::GatedResponder;
using FacadeTests::ScopedFacade;
using VelCommon::ProtocolType;
using VelProtocol::ProtocolFacade;
using VelProtocol::ProtocolHandle;

/// One simulated FeatureReport reader behind a gate, opened as a facade.
struct GatedReader {
    GatedReader(std::string const& path, std::wstring const& serial)
        : reader(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>())
        , gate(std::make_shared<GatedResponder>(reader))
    {
        HidApiStandIn::AddDevice(
            {path, FacadeTests::kVendorId, FacadeTests::kProductId, serial, L"Reader", std::nullopt, gate});
        // Copies character by character, which keeps the text intact only for plain ASCII serials
        // such as "FR1".
        std::string const narrow(serial.begin(), serial.end());
        handle = ProtocolFacade::CreateInstance(FacadeTests::UsbDefinition(ProtocolType::FeatureReport, narrow), 1,
                                                nullptr);
    }
    // Declared before the gate because members are initialised in declaration order and the gate
    // is built from this pointer. Tests keep it to seed state and read back beeps.
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> reader;
    std::shared_ptr<GatedResponder> gate;
    // Zero counts as a failed creation in the tests. This struct does not destroy the handle; a
    // test passes it to ScopedFacade or calls DestroyInstance.
    ProtocolHandle handle = 0;
};

class RegistryConcurrencyTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the locals of each test body, facades included.
    HidApiStandIn::Scope scope_;
};

TEST_F(RegistryConcurrencyTest, OperationsOnOneFacadeNeverInterleave)
{
    GatedReader r("/dev/hidraw0", L"FR1");
    ScopedFacade facade(r.handle);
    ASSERT_NE(r.handle, 0u);
    // Two configurations whose blocks differ in every byte.
    r.reader->WithState([](VelTestSupport::SimulatedReaderState& s) {
        // Configuration 1 gets 0x10 to 0x14 and configuration 2 gets 0x20 to 0x24, so block 3
        // reads 0x13 or 0x23 and a mixture equals neither reference.
        for (uint8_t block = 0; block < 5; ++block) {
            s.locations[0][1][block].fill(static_cast<uint8_t>(0x10 + block));
            s.locations[0][2][block].fill(static_cast<uint8_t>(0x20 + block));
        }
    });
    VelProtocol::ReaderConfiguration one{};
    VelProtocol::ReaderConfiguration two{};
    ASSERT_FALSE(facade.Facade().GetConfiguration(1, one).HasException);
    ASSERT_FALSE(facade.Facade().GetConfiguration(2, two).HasException);
    // Were the two references equal, a read of the wrong configuration would go unnoticed below.
    ASSERT_NE(std::memcmp(&one, &two, sizeof one), 0);

    // Each thread switches the active configuration and reads it back; had the
    // other thread's switch come between, it would read the wrong blocks.
    auto reader = [&](uint8_t number, VelProtocol::ReaderConfiguration const& expected) {
        // Mismatches are counted and handed back through the future, so the main thread does the
        // asserting.
        int mismatches = 0;
        for (int i = 0; i < 25; ++i) {
            VelProtocol::ReaderConfiguration read{};
            ProtocolCommandResult const result = facade.Facade().GetConfiguration(number, read);
            if (result.HasException || std::memcmp(&read, &expected, sizeof read) != 0) {
                ++mismatches;
            }
        }
        return mismatches;
    };
    // The async policy forces real threads; a deferred call would run only inside get(), one after
    // the other.
    auto first = std::async(std::launch::async, reader, 1, one);
    auto second = std::async(std::launch::async, reader, 2, two);
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
}

TEST_F(RegistryConcurrencyTest, TwoFacadesRunInParallel)
{
    GatedReader a("/dev/hidraw0", L"FR1");
    GatedReader b("/dev/hidraw1", L"FR2");
    ScopedFacade facadeA(a.handle);
    ScopedFacade facadeB(b.handle);
    ASSERT_NE(a.handle, 0u);
    ASSERT_NE(b.handle, 0u);
    // Armed only after both facades exist, so nothing sent while opening them is held.
    a.gate->Arm();
    auto inside = std::async(std::launch::async,
                             [&] { return facadeA.Facade().Beep(1, VelProtocol::BEEP_DURATION::Short); });
    ASSERT_TRUE(a.gate->WaitEntered());
    // While A's operation is held inside its exchange, B's runs to the end.
    ProtocolCommandResult const other = facadeB.Facade().Beep(2, VelProtocol::BEEP_DURATION::Short);
    EXPECT_FALSE(other.HasException) << Describe(other);
    // A zero wait only polls. Timeout proves A was still unfinished after B had returned, so the
    // two did overlap.
    EXPECT_EQ(inside.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    a.gate->Release();
    EXPECT_FALSE(inside.get().HasException);
}

TEST_F(RegistryConcurrencyTest, DestroyWaitsForTheRunningOperationAndTellsTheWaiter)
{
    GatedReader r("/dev/hidraw0", L"FR1");
    ASSERT_NE(r.handle, 0u);
    // This reference keeps the object alive after it leaves the registry, so the late call below
    // still has a valid target.
    std::shared_ptr<ProtocolFacade> const held = ProtocolFacade::Acquire(r.handle);
    ASSERT_TRUE(held);

    r.gate->Arm();
    auto running = std::async(std::launch::async, [&] { return held->Beep(1, VelProtocol::BEEP_DURATION::Short); });
    ASSERT_TRUE(r.gate->WaitEntered());

    std::atomic<bool> waiterStarted{false};
    // Turns the exception into text, since get() would otherwise rethrow it; "no exception" makes
    // a call that went through visible.
    auto waiter = std::async(std::launch::async, [&]() -> std::string {
        waiterStarted = true;
        try {
            held->Beep(2, VelProtocol::BEEP_DURATION::Short);
            return "no exception";
        } catch (std::runtime_error const& e) {
            return e.what();
        }
    });
    while (!waiterStarted) {
        std::this_thread::yield();
    }
    // The flag shows only that the thread has started, so the pause gives it time to get into Beep
    // and queue behind the held operation.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    auto destroyer = std::async(std::launch::async, [&] { ProtocolFacade::DestroyInstance(r.handle); });
    // Unregistered at once; the release waits for the running operation.
    while (ProtocolFacade::GetInstance(r.handle) != nullptr) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The handle is already gone from the registry, yet the destroyer has not returned and the
    // device is still open.
    EXPECT_EQ(destroyer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 1);

    r.gate->Release();
    EXPECT_FALSE(running.get().HasException);
    // Must finish before the open handles are counted, because the release happens on that thread.
    destroyer.get();
    EXPECT_EQ(waiter.get(), "ProtocolFacade instance is being destroyed");
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    // Only the first beep is recorded, so the rejected waiter sent nothing to the reader.
    EXPECT_EQ(r.reader->GetState().beeps, (std::vector<uint8_t>{1}));
    EXPECT_EQ(HidApiStandIn::InvalidHandleUses(), 0);
}

TEST_F(RegistryConcurrencyTest, ConcurrentDestroysOfOneHandleReleaseItOnce)
{
    GatedReader r("/dev/hidraw0", L"FR1");
    ASSERT_NE(r.handle, 0u);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Every thread passes the same handle, so at most one can still find it registered and the
        // others must cope with one already gone.
        threads.emplace_back([&] { ProtocolFacade::DestroyInstance(r.handle); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    EXPECT_EQ(HidApiStandIn::InvalidHandleUses(), 0);
}

TEST_F(RegistryConcurrencyTest, CreateLookUpAndDestroyFromManyThreads)
{
    // Each thread has a reader of its own, so what they contend for is the shared registry: 4
    // threads times 5 rounds gives 20 create, beep and destroy cycles.
    constexpr int kReaders = 4;
    std::vector<std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_shared<VelTestSupport::SimulatedFeatureReportReader>());
        std::wstring const serial = L"FR" + std::to_wstring(i);
        HidApiStandIn::AddDevice({"/dev/hidraw" + std::to_string(i), FacadeTests::kVendorId,
                                  FacadeTests::kProductId, serial, L"Reader", std::nullopt, readers.back()});
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([i, &failures] {
            for (int round = 0; round < 5; ++round) {
                ProtocolHandle const handle = ProtocolFacade::CreateInstance(
                    FacadeTests::UsbDefinition(ProtocolType::FeatureReport, "FR" + std::to_string(i)), 1, nullptr);
                auto const facade = ProtocolFacade::Acquire(handle);
                if (!facade || facade->Beep(1, VelProtocol::BEEP_DURATION::Short).HasException) {
                    ++failures;
                }
                // Runs after a failed round too, and while the local reference is still held; the
                // next round opens the same device again.
                ProtocolFacade::DestroyInstance(handle);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    EXPECT_EQ(HidApiStandIn::ProcessWideOverlaps(), 0);
    for (auto const& reader : readers) {
        // One beep per round, so five show that no round was lost or reached another thread's
        // reader.
        EXPECT_EQ(reader->GetState().beeps.size(), 5u);
    }
}

} // namespace
