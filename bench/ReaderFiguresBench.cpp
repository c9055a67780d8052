// Figures of the whole stack through the exported C functions, each against
// the same exchanges made directly on the transport in the same run: card
// reads, credential latency, the idle cost of a subscribed reader, Init and
// Close.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <set>
#include <stdexcept>
#include <thread>

#include "FigureTable.h"
#include "PairedMeasurement.h"
#include "ReaderBenchRig.h"
#include "ReaderExchanges.h"
#include "ThreadUsage.h"
#include "Velmora.h"
#include "transport/SerialTransport.h"
#include "transport/TransportPayload.h"
#include "transport/UsbHidTransport.h"

namespace VelBench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kPollPeriodMs = 200.0;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

/// A reader opened through the C interface and closed when it goes.
class OpenReader {
public:
    explicit OpenReader(VelCommon::ReaderDefinition const& definition)
        : handle_(ReaderBenchRig::Open(definition))
    {
    }
    ~OpenReader() { Close(); }
    OpenReader(OpenReader const&) = delete;
    OpenReader& operator=(OpenReader const&) = delete;

    ReaderHandle Handle() const { return handle_; }
    void Init()
    {
        VelResult result{};
        Vel_Init(&result, handle_);
        ReaderBenchRig::Check(result, "Vel_Init");
    }
    uint32_t ReadCard()
    {
        VelResult result{};
        uint8_t card[VEL_CARD_DATA_BYTES];
        uint32_t bits = 0;
        VelReader_GetCardData(&result, handle_, card, sizeof(card), &bits, VEL_CARD_DATA_SIZE_1);
        ReaderBenchRig::Check(result, "VelReader_GetCardData");
        return bits;
    }
    void Close()
    {
        if (handle_ != nullptr) {
            VelResult result{};
            Vel_Close(&result, handle_);
            handle_ = nullptr;
        }
    }

private:
    ReaderHandle handle_;
};

// ---- Credential callback: plain C function, so its state is global --------

struct CallbackLog {
    std::mutex mutex;
    std::condition_variable entered;
    uint64_t calls = 0;
    Clock::time_point lastEntry{};
};

CallbackLog& Callbacks()
{
    static CallbackLog log;
    return log;
}

void OnCard(uint8_t const*, uint32_t)
{
    Clock::time_point const now = Clock::now();
    CallbackLog& log = Callbacks();
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        ++log.calls;
        log.lastEntry = now;
    }
    log.entered.notify_all();
}

uint32_t Subscribe(ReaderHandle handle)
{
    VelResult result{};
    uint32_t const id = VelReader_OnCredentialPresented(&result, handle, OnCard, VEL_CARD_DATA_SIZE_1);
    ReaderBenchRig::Check(result, "VelReader_OnCredentialPresented");
    return id;
}

/// The exchanges of one card read on `reader`: what its poll thread repeats.
std::vector<ReaderExchanges::UsbStep> CardReadExchanges(OpenReader& reader)
{
    size_t const mark = ReaderExchanges::UsbMark();
    reader.ReadCard();
    return ReaderExchanges::UsbSince(mark);
}

/// Readies the rig's FeatureReport reader with no card on it, records one
/// poll read's exchanges and subscribes; the exchanges are returned.
std::vector<ReaderExchanges::UsbStep> SubscribeWithoutCard(ReaderBenchRig& rig, OpenReader& reader)
{
    rig.FeatureReport().WithState([](VelTestSupport::SimulatedReaderState& s) { s.cardPresent = false; });
    reader.Init();
    std::vector<ReaderExchanges::UsbStep> pollRead = CardReadExchanges(reader);
    Subscribe(reader.Handle());
    return pollRead;
}

/// The SerialBinary frames the rig's reader has seen since it had seen `before`.
std::vector<std::vector<uint8_t>> SerialFramesSince(ReaderBenchRig& rig, size_t before)
{
    std::vector<std::vector<uint8_t>> frames = rig.SerialBinary().Frames();
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
    return frames;
}

/// The raw reference for a polling reader: a bare thread making one poll
/// read's exchanges on a reader of its own (the rig's spare) and waiting one
/// period from the end of each read, as the poller does.
class BarePoller {
public:
    /// Null when the spare reader does not open.
    static std::unique_ptr<BarePoller> Start(std::vector<ReaderExchanges::UsbStep> const& pollRead)
    {
        hid_device* spare = hid_open_path(ReaderBenchRig::SpareFeatureReportPath());
        if (spare == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<BarePoller>(new BarePoller(spare, pollRead));
    }
    ~BarePoller() { Stop(); }
    BarePoller(BarePoller const&) = delete;
    BarePoller& operator=(BarePoller const&) = delete;

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        hid_close(spare_);
    }
    int ThreadId() const { return threadId_.load(); }
    /// How far apart its reads ended, minus the period, for each pair of reads.
    std::vector<double> BeyondPeriod() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return beyondPeriod_;
    }

private:
    BarePoller(hid_device* spare, std::vector<ReaderExchanges::UsbStep> const& pollRead)
        : spare_(spare)
        , pollRead_(pollRead)
        , thread_([this] { Run(); })
    {
    }
    void Run()
    {
        threadId_ = ThreadUsage::CurrentThreadId();
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<Clock::time_point> lastEnd;
        while (!stop_) {
            lock.unlock();
            ReaderExchanges::ReplayRaw(spare_, pollRead_);
            Clock::time_point const end = Clock::now();
            lock.lock();
            if (lastEnd) {
                beyondPeriod_.push_back(Milliseconds(end - *lastEnd) - kPollPeriodMs);
            }
            lastEnd = end;
            wake_.wait_for(lock, milliseconds(static_cast<int>(kPollPeriodMs)), [&] { return stop_; });
        }
    }

    hid_device* const spare_;
    std::vector<ReaderExchanges::UsbStep> const pollRead_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<double> beyondPeriod_;
    std::atomic<int> threadId_{0};
    std::thread thread_; // last: it starts once the rest is built
};

// ---- 2: card read through the whole stack against the bare exchanges -----

void CardReadThroughTheStack(benchmark::State& state)
{
    ReaderBenchRig rig;
    PairedMeasurement::Result usb;
    PairedMeasurement::Result serial;
    for (auto _ : state) {
        {
            OpenReader reader(rig.FeatureReportDefinition());
            reader.Init();
            std::vector<ReaderExchanges::UsbStep> const steps = CardReadExchanges(reader);
            VelTransport::UsbHidTransport direct(rig.FeatureReportDefinition());
            direct.init(1);
            auto bare = [&] {
                for (ReaderExchanges::UsbStep const& step : steps) {
                    VelTransport::TransportPayload payload;
                    payload.reportType = 3;
                    if (step.send) {
                        payload.data.assign(step.data.begin() + 1, step.data.end());
                        payload.length = static_cast<uint16_t>(payload.data.size());
                        direct.transmit(payload);
                    } else {
                        payload.length = static_cast<uint16_t>(step.length - 1);
                        benchmark::DoNotOptimize(direct.receive(payload));
                    }
                }
            };
            usb = PairedMeasurement(200, 40).Run([&] { reader.ReadCard(); }, bare);
        }
        {
            OpenReader reader(rig.SerialBinaryDefinition());
            reader.Init();
            size_t const before = rig.SerialBinary().Frames().size();
            reader.ReadCard();
            std::vector<std::vector<uint8_t>> const frames = SerialFramesSince(rig, before);
            VelTransport::SerialTransport direct(rig.SerialBinaryDefinition(), nullptr);
            direct.init(0);
            serial = PairedMeasurement(4, 8).Run([&] { reader.ReadCard(); },
                                                 [&] { ReaderExchanges::ReplaySerial(direct, frames); });
        }
    }
    FigureTable::Instance().Add(state, PairedFigure("2a.card_read_usb",
                                                    "2 VelReader_GetCardData / bare transport exchanges, FeatureReport",
                                                    "us", 1e6, usb, PairedResult::Ratio));
    Figure g = PairedFigure("2b.card_read_serial", "2 VelReader_GetCardData / bare transport exchanges, SerialBinary",
                            "ms", 1e3, serial, PairedResult::Ratio);
    g.goal = Goal::AtMost;
    g.goalValue = 1.05;
    FigureTable::Instance().Add(state, g);
}

BENCHMARK(CardReadThroughTheStack)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 3: card presented -> callback entered ----------------------------------

void CredentialLatency(benchmark::State& state)
{
    constexpr int kSamples = 40;
    ReaderBenchRig rig;
    std::vector<double> beyondPeriod;
    std::vector<double> bare;
    for (auto _ : state) {
        OpenReader reader(rig.FeatureReportDefinition());
        std::vector<ReaderExchanges::UsbStep> const pollRead = SubscribeWithoutCard(rig, reader);
        ObservedResponder& line = rig.FeatureReportLine();

        // The raw reference, running at the same time: how far apart the
        // bare poller's reads end, minus the period, is what the machine
        // alone adds.
        std::unique_ptr<BarePoller> const barePoller = BarePoller::Start(pollRead);
        if (!barePoller) {
            state.SkipWithError("the spare reader did not open");
            return;
        }
        CallbackLog& log = Callbacks();
        for (int sample = 0; sample < kSamples; ++sample) {
            // Present the card just after a poll read has ended: it then
            // waits one whole period, and whatever comes on top of the
            // period is the library's.
            if (!line.WaitForReadAfter(line.ReadCount(), milliseconds(2000))) {
                state.SkipWithError("the reader is not polled");
                return;
            }
            std::this_thread::sleep_for(milliseconds(20));
            Clock::time_point const pollEnded = line.LastReadAt();
            uint64_t calls = 0;
            {
                std::lock_guard<std::mutex> lock(log.mutex);
                calls = log.calls;
            }
            rig.FeatureReport().WithState([sample](VelTestSupport::SimulatedReaderState& s) {
                s.cardPresent = true;
                s.cardBitCount = 26;
                s.cardData[0] = static_cast<uint8_t>(sample + 1);
            });
            std::unique_lock<std::mutex> lock(log.mutex);
            if (!log.entered.wait_for(lock, milliseconds(2000), [&] { return log.calls > calls; })) {
                state.SkipWithError("no callback for a presented card");
                return;
            }
            beyondPeriod.push_back(Milliseconds(log.lastEntry - pollEnded) - kPollPeriodMs);
        }
        bare = barePoller->BeyondPeriod();
    }
    for (double share : {0.5, 0.99}) {
        Figure f;
        f.key = share < 0.9 ? "3a.credential_p50" : "3b.credential_p99";
        f.description = share < 0.9 ? "3 card presented -> callback, minus poll period, p50 (raw: bare poller)"
                                    : "3 card presented -> callback, minus poll period, p99 (raw: bare poller)";
        f.unit = "ms";
        f.measured = PairedMeasurement::Percentile(beyondPeriod, share);
        f.reference = PairedMeasurement::Percentile(bare, share);
        f.result = f.measured;
        if (share > 0.9) {
            f.goal = Goal::AtMost;
            f.goalValue = 2.0;
        }
        FigureTable::Instance().Add(state, f);
    }
}

BENCHMARK(CredentialLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 4: idle subscribed reader ---------------------------------------------

void IdleSubscribedReader(benchmark::State& state)
{
    constexpr double kWindowSeconds = 10.0;
    ReaderBenchRig rig;
    ThreadUsage::Counters library;
    ThreadUsage::Counters raw;
    for (auto _ : state) {
        std::set<int> before;
        for (auto const& [tid, counters] : ThreadUsage::Sample()) {
            before.insert(tid);
        }
        OpenReader reader(rig.FeatureReportDefinition());
        std::vector<ReaderExchanges::UsbStep> const pollRead = SubscribeWithoutCard(rig, reader);

        // The raw reference: the same exchanges as one poll read, every
        // period, by a bare thread on a reader of its own.
        std::unique_ptr<BarePoller> const rawPoller = BarePoller::Start(pollRead);
        if (!rawPoller) {
            state.SkipWithError("the spare reader did not open");
            return;
        }
        std::this_thread::sleep_for(milliseconds(500));
        int const mainTid = ThreadUsage::CurrentThreadId();
        auto const start = ThreadUsage::Sample();
        std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
        auto const end = ThreadUsage::Sample();
        int const rawId = rawPoller->ThreadId();
        auto const isLibraryThread = [&](int tid) {
            return tid != mainTid && tid != rawId && before.count(tid) == 0;
        };
        size_t libraryThreads = 0;
        for (auto const& [tid, counters] : end) {
            libraryThreads += isLibraryThread(tid) && start.count(tid) != 0 ? 1 : 0;
        }
        library = ThreadUsage::Used(start, end, isLibraryThread);
        raw = ThreadUsage::Used(start, end, [&](int tid) { return tid == rawId; });
        rawPoller->Stop();
        // Without per-thread CPU times (no schedstat) every figure would read 0.
        if (libraryThreads == 0 || end.count(rawId) == 0) {
            state.SkipWithError("per-thread CPU times are not readable from /proc/self/task");
            return;
        }
    }
    Figure cpu;
    cpu.key = "4a.idle_cpu";
    cpu.description = "4 idle subscribed reader, CPU share of one core (raw: bare poll thread)";
    cpu.unit = "%";
    cpu.measured = static_cast<double>(library.cpuNanoseconds) / (kWindowSeconds * 1e9) * 100.0;
    cpu.reference = static_cast<double>(raw.cpuNanoseconds) / (kWindowSeconds * 1e9) * 100.0;
    cpu.result = cpu.measured;
    cpu.goal = Goal::AtMost;
    cpu.goalValue = 0.2;
    FigureTable::Instance().Add(state, cpu);
    Figure wakeups;
    wakeups.key = "4b.idle_wakeups";
    wakeups.description = "4 idle subscribed reader, wake-ups per second (raw: bare poll thread)";
    wakeups.unit = "/s";
    wakeups.measured = static_cast<double>(library.contextSwitches) / kWindowSeconds;
    wakeups.reference = static_cast<double>(raw.contextSwitches) / kWindowSeconds;
    wakeups.result = wakeups.measured - wakeups.reference;
    FigureTable::Instance().Add(state, wakeups);
}

BENCHMARK(IdleSubscribedReader)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 5: Init ----------------------------------------------------------------
//
// What a gathering must send on each protocol with the rig's reader state:
// strings 2 ("Bench string two", 16 characters) and 4 ("four") set, string 7
// absent, five card types (both bytes non-zero), four configurations.
//
// The gathering asks 20 facade queries (ESN, strings 2, 7 and 4, device id,
// part number, supported cards, control firmware 0-2, Bluetooth firmware 0,
// radio firmware 0-2, the FeliCa, SE and NXP SAM versions, active
// configuration, transparent mode status, installed hardware), then select
// and block 2 for each configuration, then select 0. The device id sends
// nothing; a query the protocol refuses sends nothing.
//
// A string read pages until a reply holds a zero byte: a text of n
// characters takes n / 8 + 1 pages (16 -> 3, "four" -> 1, absent -> 1: an
// empty text, or on SerialBinary the 6B 00 refusal, which holds a zero).
// The card list pages until its end mark: four codes per page on
// FeatureReport and SerialBinary, five on Kly36, so five codes take two
// pages everywhere.
//
// FeatureReport: ESN 4 phrases, strings 3 + 1 + 1, part number 3, cards 2,
// ten firmware reads of one exchange each, active configuration 1,
// transparent mode 1, installed hardware 1 = 27; plus 2 x 4 + 1 = 36.
constexpr size_t kFeatureReportInitExchanges = 4 + (3 + 1 + 1) + 3 + 2 + 10 + 1 + 1 + 1 + 2 * 4 + 1;
// SerialBinary: ESN 5 phrases, strings 3 + 1 + 1, part number 3, cards 2,
// control and radio firmware 3 + 3 (Bluetooth and the SAM versions are
// refused), active configuration 1, installed hardware 1 (transparent mode
// refused) = 23; plus 2 x 4 + 1 = 32.
constexpr size_t kSerialBinaryInitExchanges = 5 + (3 + 1 + 1) + 3 + 2 + (3 + 3) + 1 + 1 + 2 * 4 + 1;
// Kly36 runs only the part number (1), the card list (2 pages), installed
// hardware (1) and the Bluetooth firmware (1); the active configuration is
// refused, so there is no configuration to select, and the closing select
// is refused too.
constexpr size_t kKly36InitExchanges = 1 + 2 + 1 + 1;

static_assert(kFeatureReportInitExchanges == 36, "FeatureReport gathering");
static_assert(kSerialBinaryInitExchanges == 32, "SerialBinary gathering");
static_assert(kKly36InitExchanges == 5, "Kly36 gathering");

struct InitResult {
    size_t sends = 0;
    size_t reads = 0;
    PairedMeasurement::Result timing;
};

InitResult MeasureUsbInit(ReaderBenchRig& rig, VelCommon::ReaderDefinition const& definition, char const* path)
{
    OpenReader reader(definition);
    size_t const mark = ReaderExchanges::UsbMark();
    reader.Init();
    std::vector<ReaderExchanges::UsbStep> const steps = ReaderExchanges::UsbSince(mark);
    (void)rig;
    hid_device* raw = hid_open_path(path);
    if (raw == nullptr) {
        throw std::runtime_error("raw open failed");
    }
    InitResult result;
    result.sends = ReaderExchanges::SendCount(steps);
    result.reads = ReaderExchanges::ReadCount(steps);
    result.timing = PairedMeasurement(20, 20).Run([&] { reader.Init(); },
                                                  [&] { ReaderExchanges::ReplayRaw(raw, steps); });
    hid_close(raw);
    return result;
}

void InitAgainstItsExchanges(benchmark::State& state)
{
    ReaderBenchRig rig;
    InitResult featureReport;
    InitResult kly36;
    InitResult serial;
    for (auto _ : state) {
        featureReport = MeasureUsbInit(rig, rig.FeatureReportDefinition(), "/dev/hidraw-bench-fr");
        kly36 = MeasureUsbInit(rig, rig.Kly36Definition(), "/dev/hidraw-bench-kly");
        OpenReader reader(rig.SerialBinaryDefinition());
        size_t const before = rig.SerialBinary().Frames().size();
        reader.Init();
        std::vector<std::vector<uint8_t>> const frames = SerialFramesSince(rig, before);
        serial.sends = frames.size();
        serial.reads = frames.size();
        VelTransport::SerialTransport direct(rig.SerialBinaryDefinition(), nullptr);
        direct.init(0);
        serial.timing = PairedMeasurement(1, 3).Run([&] { reader.Init(); },
                                                    [&] { ReaderExchanges::ReplaySerial(direct, frames); });
    }
    struct Row {
        char const* key;
        char const* name;
        InitResult const& result;
        size_t prescribed;
        char const* unit;
        double scale;
    };
    for (Row const& row : {Row{"5a", "FeatureReport", featureReport, kFeatureReportInitExchanges, "us", 1e6},
                           Row{"5b", "Kly36", kly36, kKly36InitExchanges, "us", 1e6},
                           Row{"5c", "SerialBinary", serial, kSerialBinaryInitExchanges, "ms", 1e3}}) {
        Figure count;
        count.key = std::string(row.key) + ".init_exchanges";
        count.description = std::string("5 Vel_Init exchanges sent / prescribed, ") + row.name;
        count.unit = "";
        count.measured = static_cast<double>(row.result.sends);
        count.reference = static_cast<double>(row.prescribed);
        // A request without its reply read would not be an exchange.
        count.result = row.result.sends == row.result.reads ? static_cast<double>(row.result.sends) : -1;
        count.goal = Goal::Equal;
        count.goalValue = static_cast<double>(row.prescribed);
        FigureTable::Instance().Add(state, count);
        std::string const description = std::string("5 Vel_Init / sum of its raw exchanges, ") + row.name;
        FigureTable::Instance().Add(state, PairedFigure(std::string(row.key) + ".init_time", description, row.unit,
                                                        row.scale, row.result.timing, PairedResult::Ratio));
    }
}

BENCHMARK(InitAgainstItsExchanges)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 6: Close with a live subscription --------------------------------------

struct CloseResult {
    double worstCloseMs = 0;
    double pollReadMs = 0;
    double worstBeyondReadMs = std::numeric_limits<double>::lowest();
};

/// Closes `repetitions` readers while subscribed: the even ones at spread
/// points of the poll cycle, the odd ones as soon as `pollReadStarted`
/// (which waits for the device to see the next poll request) returns, so a
/// read is in flight and Close has to wait for it.
CloseResult MeasureClose(VelCommon::ReaderDefinition const& definition, int repetitions,
                         std::function<void()> const& pollReadStarted)
{
    CloseResult result;
    std::vector<double> reads;
    for (int i = 0; i < repetitions; ++i) {
        OpenReader reader(definition);
        reader.Init();
        // One poll read, timed on this reader just before: the card read the
        // poll thread makes.
        Clock::time_point const readStart = Clock::now();
        reader.ReadCard();
        double const readMs = Milliseconds(Clock::now() - readStart);
        reads.push_back(readMs);
        Subscribe(reader.Handle());
        if (i % 2 == 0) {
            std::this_thread::sleep_for(milliseconds(60 + 37 * i));
        } else {
            pollReadStarted();
        }
        Clock::time_point const closeStart = Clock::now();
        reader.Close();
        double const closeMs = Milliseconds(Clock::now() - closeStart);
        result.worstCloseMs = std::max(result.worstCloseMs, closeMs);
        result.worstBeyondReadMs = std::max(result.worstBeyondReadMs, closeMs - readMs);
    }
    result.pollReadMs = PairedMeasurement::Median(reads);
    return result;
}

void CloseWithLiveSubscription(benchmark::State& state)
{
    ReaderBenchRig rig;
    CloseResult usb;
    CloseResult serial;
    for (auto _ : state) {
        rig.FeatureReport().WithState([](VelTestSupport::SimulatedReaderState& s) { s.cardPresent = false; });
        usb = MeasureClose(rig.FeatureReportDefinition(), 6, [&] {
            rig.FeatureReportLine().WaitForReadAfter(rig.FeatureReportLine().ReadCount(), milliseconds(1000));
        });
        serial = MeasureClose(rig.SerialBinaryDefinition(), 6, [&] {
            // The frame arrives once the reader's line has been quiet for its
            // framing gap; the reply is still to come when it is listed.
            size_t const seen = rig.SerialBinary().Frames().size();
            Clock::time_point const limit = Clock::now() + milliseconds(1000);
            while (rig.SerialBinary().Frames().size() == seen && Clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (auto const& [key, name, r] : {std::make_tuple("6a.close_usb", "FeatureReport", usb),
                                       std::make_tuple("6b.close_serial", "SerialBinary", serial)}) {
        Figure f;
        f.key = key;
        f.description = std::string("6 Vel_Close while subscribed, worst of 6, minus one poll read, ") + name;
        f.unit = "ms";
        f.measured = r.worstCloseMs;
        f.reference = r.pollReadMs;
        f.result = r.worstBeyondReadMs;
        f.goal = Goal::AtMost;
        f.goalValue = 10.0;
        FigureTable::Instance().Add(state, f);
    }
}

BENCHMARK(CloseWithLiveSubscription)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace VelBench
