// Readers used from several threads at once: closing while the credential
// poller reads, gathering metadata while polling and while another thread
// writes a configuration through the capability frame, and whole readers
// opened and closed in parallel with discovery. Meant for ThreadSanitizer;
// every wait is bounded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AbstractReader.h"
#include "ChildProcess.h"
#include "Reader.h"
#include "ReaderCapability.h"
#include "ReaderDiscovery.h"
#include "ReaderException.h"
#include "ReaderTestRig.h"

namespace {

using Clock = std::chrono::steady_clock;
using ReaderTestRig::Rig;

// The longest a wait may last, not a fixed delay: a wait ends as soon as its condition holds, so
// only a failing test uses the full time.
constexpr auto kPatience = std::chrono::seconds(10);

/// Counts delivered cards and lets the test wait for a number of them.
class Deliveries {
public:
    void Add()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // Returns true once at least count cards have arrived and false when the time runs out. The
    // predicate is tested before sleeping, so a card delivered before this call is not missed, and
    // extra cards do no harm.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return count_ >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Puts a 26-bit card on the simulated reader and sets only its first data byte. Tests pass a
// different byte for a second card, 0x11 and then 0x22 for instance, so that it counts as new and
// not as the same card still lying there.
void PresentCard(Rig& rig, uint8_t first)
{
    rig.featureReport->WithState([first](VelTestSupport::SimulatedReaderState& s) {
        s.cardPresent = true;
        s.cardBitCount = 26;
        s.cardData[0] = first;
    });
}

TEST(ReaderThreads, ExportedCloseWhilePollingLeavesThePollerRunningWithoutTheDevice)
{
    Rig rig;
    PresentCard(rig, 0x11);
    void* const handle = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    Vel::AbstractReader* const reader = Vel::AbstractReader::GetInstance(handle);
    Vel::GetCardDataCallbackHandler& handler = Vel::AbstractReaderTestAccess::Handler(handle);
    Deliveries deliveries;
    // Subscribing comes before Init, because Init starts the poller and the first card could
    // otherwise be read with nobody listening. The callback refers to the local deliveries, so the
    // reader is destroyed at the end of the body while that object still exists.
    handler.Subscribe([&](Vel::CardData&) { deliveries.Add(); });
    EXPECT_FALSE(handler.IsPolling());
    reader->Init();
    EXPECT_TRUE(handler.IsPolling());
    ASSERT_TRUE(deliveries.WaitFor(1));

    reader->Close();
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    // Taken after Close has returned, so it is the final number of reads if the device is really
    // released. The same number 500 ms later shows that the poller, though still running, no
    // longer reaches the reader.
    size_t const reads = rig.featureReport->GetReportCount();
    // A new card would be delivered at once if a poll still reached the reader.
    PresentCard(rig, 0x22);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(handler.IsPolling());
    EXPECT_EQ(rig.featureReport->GetReportCount(), reads);
    EXPECT_EQ(deliveries.Count(), 1);

    Vel::AbstractReader::DestroyInstance(handle);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle), nullptr);
}

TEST(ReaderThreads, ClosingStopsThePollerAndReleasesTheDevice)
{
    Rig rig;
    PresentCard(rig, 0x33);
    void* const handle = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    Deliveries deliveries;
    Vel::AbstractReaderTestAccess::Handler(handle).Subscribe([&](Vel::CardData&) { deliveries.Add(); });
    Vel::AbstractReader::GetInstance(handle)->Init();
    ASSERT_TRUE(deliveries.WaitFor(1));

    Vel::AbstractReader::DestroyInstance(handle);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle), nullptr);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    // The rig shares ownership of the simulated reader, so its state can still be changed after
    // the handle is gone. The count must stay at 1, since destroying the reader, unlike Close,
    // also ends its poller.
    PresentCard(rig, 0x44);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(deliveries.Count(), 1);
}

// Destroying a reader ends its poller, which cannot finish while it is still inside this callback.
// The call is therefore refused with an exception, and the reader stays registered, polling and
// open until the test destroys it from its own thread.
TEST(ReaderThreads, ClosingFromInsideItsOwnCallbackIsRefusedAndChangesNothing)
{
    Rig rig;
    PresentCard(rig, 0x55);
    void* const handle = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    std::mutex mutex;
    std::string refusal;
    Deliveries deliveries;
    Vel::AbstractReaderTestAccess::Handler(handle).Subscribe([&](Vel::CardData&) {
        try {
            Vel::AbstractReader::DestroyInstance(handle);
        } catch (Vel::ReaderException const& e) {
            std::lock_guard<std::mutex> lock(mutex);
            refusal = e.GetMessage();
        }
        // Counted only after the refusal text is stored, so once WaitFor(1) returns, the text is
        // there to be checked. If nothing were thrown, the text would stay empty and the
        // comparison would fail.
        deliveries.Add();
    });
    Vel::AbstractReader::GetInstance(handle)->Init();
    ASSERT_TRUE(deliveries.WaitFor(1));
    {
        // The lock lives in its own block so that it is released before the reader is destroyed
        // below. A later callback takes the same mutex, and holding it here could keep the poller
        // from finishing.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(refusal, "A reader cannot be closed from inside one of its own credential callbacks");
    }
    EXPECT_NE(Vel::AbstractReader::GetInstance(handle), nullptr);
    EXPECT_TRUE(Vel::AbstractReaderTestAccess::Handler(handle).IsPolling());
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 1);

    Vel::AbstractReader::DestroyInstance(handle);
    EXPECT_EQ(Vel::AbstractReader::GetInstance(handle), nullptr);
}

// Three threads read while the main thread calls Close. Each read must either succeed or fail with
// the missing profile message. Any other ReaderException is counted in other, and an exception of
// another type would leave the thread function and end the process.
TEST(ReaderThreads, ReadsRacingTheExportedCloseEitherSucceedOrReportTheMissingProfile)
{
    Rig rig;
    PresentCard(rig, 0x66);
    void* const handle = Vel::AbstractReader::CreateReaderInstance(rig.FeatureReportDefinition(), 1);
    auto* const reader = dynamic_cast<Vel::Reader*>(Vel::AbstractReader::GetInstance(handle));
    reader->Init();

    std::atomic<int> succeeded{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                Vel::CardData card;
                try {
                    reader->GetCardData(card, VelProtocol::GetCardDataSizeParameters::ThirtyTwoBytes);
                    ++succeeded;
                } catch (Vel::ReaderException const& e) {
                    if (e.GetMessage() == "Reader capability profile not initialized. Call Init() first.") {
                        ++refused;
                    } else {
                        ++other;
                    }
                }
            }
        });
    }
    // Gives the threads a head start so that Close is likely to land among their reads. The split
    // is left open: 50 successes and 70 refusals pass just as 120 and 0 do.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reader->Close();
    // The threads use the raw reader pointer, so all of them must be finished before
    // DestroyInstance frees the object.
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_EQ(other.load(), 0);
    // Three threads with 40 reads each make 120, so no read may go uncounted.
    EXPECT_EQ(succeeded + refused, 120);
    Vel::AbstractReader::DestroyInstance(handle);
}

TEST(ReaderThreads, GatheringWhilePollingAndWritingNeverShowsAHalfGatheredRecord)
{
    Rig rig;
    PresentCard(rig, 0x77);
    // Sets all four capability flags in block 2, at index 1, of every configuration at location 0.
    // From then on a zero flag in a snapshot can only come from a record that is not completely
    // gathered.
    rig.featureReport->WithState([](VelTestSupport::SimulatedReaderState& s) {
        for (auto& configuration : s.locations[0]) {
            configuration[1] = ReaderTestRig::Block2WithFlags(1, 1, 1, 1);
        }
    });
    ReaderTestRig::OpenFacade facade(rig.FeatureReportDefinition());
    std::unique_ptr<ReaderTestRig::ProbeReader> reader = facade.MakeReader();
    Deliveries deliveries;
    reader->Handler().Subscribe([&](Vel::CardData&) { deliveries.Add(); });
    reader->Init();
    ASSERT_TRUE(deliveries.WaitFor(1));

    std::atomic<bool> gathering{true};
    std::thread gatherer([&] {
        // Six rounds run each of the three ways of gathering twice: rounds 0 and 3 refresh, 1 and
        // 4 initialize, 2 and 5 ask for the structure with true.
        for (int i = 0; i < 6; ++i) {
            switch (i % 3) {
            case 0: reader->RefreshMetadata(); break;
            case 1: reader->Init(); break;
            default: reader->GetMetadataStruct(true); break;
            }
        }
        gathering = false;
    });
    int writes = 0;
    int refusals = 0;
    std::map<std::vector<uint8_t>, int> flagsSent;
    // Writes a block 2 that carries the metadata's capability flags, as a
    // configuration write does, requiring the capability the metadata grants.
    while (gathering || writes == 0) {
        // The loop lasts as long as the gatherer runs and goes on until one write has succeeded,
        // so a gatherer that finishes early cannot leave the test without a write.
        try {
            reader->ExecuteWithCapabilityCheck(
                "SetConfigurationBlock2", {Vel::ReaderCapability::READER_CAPABILITY_EXTENDED_CONFIGURATION},
                [&](VelProtocol::ProtocolFacade& f) {
                    // The snapshot is taken inside the capability frame, so the flags written are
                    // those the metadata holds while the write is under way. A half-gathered
                    // record would put zeros into the block, and later gathering would read them
                    // back from the reader.
                    ReaderMetadataStruct const m = reader->MetadataSnapshot();
                    VelProtocol::ReaderConfigurationBlock2 block{};
                    block.ReaderSupportsReverseAllBytes = m.ReaderSupportsReverseAllBytes;
                    block.ReaderSupportsAsciiExtended = m.ReaderSupportsAsciiExtended;
                    block.ReaderSupportsExtendedMode = m.ReaderSupportsExtendedMode;
                    block.EnableTalvernMode = m.EnableTalvernMode;
                    // Counts writes by flag combination. If every snapshot is complete, the map
                    // ends with the single key 1, 1, 1, 1 and a count equal to writes; one zero
                    // flag would add a second key and fail the comparison.
                    ++flagsSent[{block.ReaderSupportsReverseAllBytes, block.ReaderSupportsAsciiExtended,
                                 block.ReaderSupportsExtendedMode, block.EnableTalvernMode}];
                    return f.SetConfigurationBlock2(0, block);
                });
            ++writes;
        } catch (Vel::ReaderException const&) {
            // A record without the extended configuration capability would have the write refused
            // here. The flags are set throughout, so even one refusal means that gathering exposed
            // an incomplete record.
            ++refusals;
        }
    }
    gatherer.join();

    EXPECT_GT(writes, 0);
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(flagsSent, (std::map<std::vector<uint8_t>, int>{{{1, 1, 1, 1}, writes}}));
    ReaderMetadataStruct const m = reader->GetMetadataStruct(false);
    EXPECT_EQ(m.ReaderSupportsExtendedMode, 1);
    EXPECT_EQ(m.EnableTalvernMode, 1);
    VelTestSupport::SimulatedReaderState const state = rig.featureReport->GetState();
    // Location 0, configuration 0, index 1 is the block the loop wrote. Decoding it shows that the
    // flag reached the simulated reader and not just the metadata.
    auto const& written = state.locations[0][0][1];
    auto const block2 =
        VelProtocol::ReaderConfigurationBlock2::FromVector(std::vector<uint8_t>(written.begin(), written.end()));
    EXPECT_EQ(block2.ReaderSupportsExtendedMode, 1);
    EXPECT_TRUE(reader->Handler().IsPolling());
    reader->Close();
    // Close alone leaves the poller running, and its callback refers to deliveries. That object is
    // declared after the reader and would be destroyed before it, so the reader has to be
    // destroyed explicitly here.
    reader.reset();
}

TEST(ReaderThreads, ThreeReadersOpenAndCloseInParallelWithDiscovery)
{
    Rig rig;
    std::vector<VelCommon::ReaderDefinition> const definitions = {
        rig.FeatureReportDefinition(), rig.Kly36Definition(), rig.SerialBinaryDefinition()};
    // Set to the full number before any thread starts, so the discovery loop below cannot see zero
    // and stop while threads are still being created.
    std::atomic<int> running{static_cast<int>(definitions.size())};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (VelCommon::ReaderDefinition const& definition : definitions) {
        threads.emplace_back([&, definition] {
            for (int round = 0; round < 3; ++round) {
                try {
                    void* const handle = Vel::AbstractReader::CreateReaderInstance(definition, 1);
                    Vel::AbstractReader* const reader = Vel::AbstractReader::GetInstance(handle);
                    reader->Init();
                    if (reader->GetMetadataStruct(false).ProtocolType != static_cast<uint8_t>(definition.ProtocolType)) {
                        ++failures;
                    }
                    Vel::AbstractReader::DestroyInstance(handle);
                } catch (std::exception const&) {
                    ++failures;
                }
            }
            // Placed after the rounds and outside the try block, so a thread whose rounds failed
            // still counts down and the discovery loop can end.
            --running;
        });
    }
    int discoveries = 0;
    size_t mostFound = 0;
    auto const deadline = Clock::now() + std::chrono::seconds(60);
    // Discovery repeats on the main thread while readers open and close. The 60 seconds limit this
    // loop only; the joins below still wait for every thread.
    while (running > 0 && Clock::now() < deadline) {
        std::vector<VelCommon::ReaderDefinition> const found = Vel::ReaderDiscovery::DiscoverUsbReaders();
        // Keeps the largest result. The expected maximum is 2 because the serial reader is not a
        // USB device, so a list with a duplicate or a third entry would fail the test.
        mostFound = std::max(mostFound, found.size());
        ++discoveries;
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(discoveries, 0);
    EXPECT_EQ(mostFound, 2u);
    EXPECT_EQ(HidApiStandIn::OpenHandleCount(), 0);
    EXPECT_EQ(HidApiStandIn::ProcessWideOverlaps(), 0);
    EXPECT_EQ(HidApiStandIn::UnfreedEnumerationCount(), 0);
}

TEST(ReaderThreads, PollReadsAfterTheExportedCloseAreLogged)
{
    // Runs the scenario in a child process so that its log can be captured as output, with the
    // debug level set for the child alone.
    VelTestSupport::ChildResult const child =
        VelTestSupport::RunChild(VelTestSupport::TestProgramPath("reader_close_while_polling_child"), {},
                                 {{"VEL_LOG_LEVEL", "debug"}}, ".");
    ASSERT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("GetCardDataCallbackHandler: ReaderException occurred while polling the reader: "
                             "Reader capability profile not initialized. Call Init() first."),
              std::string::npos)
        << child.out;
    // Type 3 with zero identifiers and an empty USB path is how a serial reader's definition
    // appears in the log. The expected text stops right after the serial number label, so whatever
    // follows it is not checked.
    EXPECT_NE(child.out.find("Creating Lumaro instance with reader definition: ProtocolType=3, VendorId=0x0000, "
                             "ProductId=0x0000, UsbPath=, SerialNumber="),
              std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("Initializing VEL Reader instance."), std::string::npos);
    EXPECT_NE(child.out.find("Populating ReaderMetadata from protocol facade."), std::string::npos);
}

} // namespace
