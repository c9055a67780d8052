// One fault at every phrase of every reader operation of the C interface, on
// every simulated reader that offers the operation.
//
// For each (reader, operation) the harness first runs the operation clean to
// count its phrases and keep its outputs, then once per fault kind and phrase
// k with that one fault at phrase k:
//   - the call ends within a bounded time (a watchdog aborts a hang),
//   - it fails with a record that names a cause (block A's message and type,
//     or the protocol record in block B), never success,
//   - every output is untouched (outputs are pre-filled with a sentinel;
//     files the operation would write keep their sentinel content),
//   - once the fault is gone the reader serves the next operation; after a
//     disconnect it fails cleanly until it is closed and opened again.
//
// Excused cells (success allowed, but only with exactly the outputs of the
// clean run, never with wrong data):
//   - a fault on a reply the protocol never reads (a write phrase that the
//     command sends without reading an answer): the spoilt reply never reaches
//     the host, so nothing can notice it. The injector tells whether its fault
//     reached the host; only undelivered faults are excused this way.
//   - Init, RefreshMetadata and GetMetadataStruct: gathering the metadata
//     tolerates failed queries by design (a failed query leaves its fields
//     empty and Init still succeeds), so they may succeed; their metadata is
//     not compared, since a query that failed leaves its fields empty.
//
// Test cases: each (reader, operation) row of the USB readers is one test
// case with all four fault kinds. The SerialBinary rows are cut further, by
// fault kind and into phrase ranges (kSerialPhrasesPerCase phrases, or
// kSerialDisconnectsPerCase for disconnects), so that no case runs long and
// CTest, which runs every case as a process of its own (ctest -j N -L
// reader_faults), runs the slow serial slices side by side; each case has
// its own pseudo-terminal and reader. The cut is made before anything runs,
// from the phrase counts in Operations(); the clean run checks its count
// against the table, and FaultTable.SerialCasesCoverEveryPhraseWithEveryFaultKind
// checks that the cases of every serial row together take every phrase with
// every fault kind exactly once.
//
// Table size: every case prints a "[ FAULTS   ]" line with its row, its
// phrase range, the row's phrases, its fault kinds and its cells. The
// environment prints the totals of the cases run in one process at its end
// (the whole table when the executable runs alone; one case under CTest);
// FaultTable prints the SerialBinary table (operations x phrases x fault
// kinds). Under CTest, `ctest -L reader_faults -V | grep FAULTS` shows every
// line.
//
// Run time: the USB readers (FeatureReport, Kly36) sit behind the hidapi
// stand-in, in process, and take every phrase of every operation but the BLE
// transfers, whose failed tries wait out their retries and polls in real time
// (they take phrases 1, 2, every eighth and the last). The SerialBinary
// reader is on a pseudo-terminal through the real serial transport, where
// every exchange waits out the transport's receive timing (tens of
// milliseconds) and each disconnect needs a new line and a new Init (about
// 2 s): it takes every phrase of every operation it offers, in many short
// cases. The C interface opens its transport from the reader definition, so
// a scripted serial line cannot stand in here; the SerialBinary commands also
// meet the same faults at the command and visitor level, on the scripted
// serial device.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CReaderDefinition.h"
#include "ReaderDefinition.h"
#include "RecordingTimeDelay.h"
#include "SimulatedFeatureReportReader.h"
#include "SimulatedKly36Reader.h"
#include "SimulatedSerialBinaryReader.h"
#include "TestFiles.h"
#include "SerialDefinition.h"
#include "UsbDefinition.h"
#include "UsbFaultInjector.h"
#include "Velmora.h"
#include "common/HwgFileParser.h"
#include "facade/ProtocolFacade.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

using VelTestSupport::UsbFault;

/// How many phrases of one fault kind one SerialBinary test case takes: a
/// disconnect costs a new line and a new Init (about 2 s), the other kinds
/// wait out at most the transport's receive timing per phrase.
constexpr size_t kSerialDisconnectsPerCase = 5;
constexpr size_t kSerialPhrasesPerCase = 8;
/// A single faulted call that takes longer than this is a hang.
constexpr auto kCallLimit = std::chrono::seconds(20);

constexpr char kFeatureReportPath[] = "/dev/hidraw60";
constexpr char kKly36Path[] = "/dev/hidraw61";
constexpr uint16_t kVendorId = VelProtocol::UsbReaderFilter::kMakerVendorId;
constexpr uint16_t kFeatureReportProductId = 0x0001;
constexpr uint16_t kKly36ProductId = 0x0002;
/// A card type code the catalogue knows.
constexpr uint16_t kCdvi = 0xE912;

enum class Sim { FeatureReport, Kly36, SerialBinary };
constexpr unsigned kFr = 1u << 0;
constexpr unsigned kKl = 1u << 1;
constexpr unsigned kSb = 1u << 2;

char const* SimName(Sim sim)
{
    switch (sim) {
    case Sim::FeatureReport: return "FeatureReport";
    case Sim::Kly36: return "Kly36";
    case Sim::SerialBinary: return "SerialBinary";
    }
    return "?";
}

unsigned SimBit(Sim sim)
{
    switch (sim) {
    case Sim::FeatureReport: return kFr;
    case Sim::Kly36: return kKl;
    case Sim::SerialBinary: return kSb;
    }
    return 0;
}

constexpr std::array<UsbFault, 4> kFaults = {UsbFault::NoReply, UsbFault::ShortReply, UsbFault::ErrorReply,
                                             UsbFault::Disconnect};

// ---- Totals -----------------------------------------------------------------------------------

/// What the cases of this process ran. Under CTest every case is a process
/// of its own, so this sums one case; run the executable directly for the
/// sum of all, or read the per-case lines (see the header).
struct Totals {
    std::mutex mutex;
    std::set<std::string> rows;                        // "sim/operation"
    std::map<std::string, size_t> phrasesByOperation; // "sim/operation" -> phrases x fault kinds tried
    size_t cases = 0;
    size_t cells = 0;
    size_t excused = 0;
    size_t failed = 0;
};

Totals& TheTotals()
{
    static Totals totals;
    return totals;
}

class TotalsPrinter : public ::testing::Environment {
public:
    void TearDown() override
    {
        Totals& t = TheTotals();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.cases == 0) {
            return;
        }
        size_t pairs = 0;
        for (auto const& entry : t.phrasesByOperation) {
            pairs += entry.second;
        }
        std::printf("[ FAULTS   ] fault table of this run: %zu test cases, %zu (reader, operation) rows, %zu (phrase, "
                    "fault kind) pairs: %zu cells run (%zu failed cleanly, %zu excused)\n",
                    t.cases, t.rows.size(), pairs, t.cells, t.failed, t.excused);
    }
};

::testing::Environment* const kTotalsPrinter = ::testing::AddGlobalTestEnvironment(new TotalsPrinter);

// ---- Watchdog ---------------------------------------------------------------------------------

/// Aborts the process when one call does not come back in time: a hang must
/// fail the suite, not stall it.
class Watchdog {
public:
    explicit Watchdog(std::string what)
        : what_(std::move(what))
        , thread_([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, kCallLimit, [this] { return finished_; })) {
                std::fprintf(stderr, "HANG: %s did not return within %lld s\n", what_.c_str(),
                             static_cast<long long>(kCallLimit.count()));
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    Watchdog(Watchdog const&) = delete;
    Watchdog& operator=(Watchdog const&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// ---- Outputs ----------------------------------------------------------------------------------

constexpr unsigned char kSentinel = 0xA5;
constexpr char kSentinelFile[] = "untouched by the library\n";

/// Every output an operation may write, pre-filled so that any write shows.
struct Outputs {
    uint8_t card[64];
    uint32_t bitCount;
    uint8_t volume;
    ReaderMetadataStruct metadata;
    VelSmartCardConfiguration smartCard;
    VelReaderConfiguration configuration;
    VelExtendedConfiguration extended;
    uint32_t moduleState;
    VelLedConfiguration led;
    VelLuidResponseInformation luid;
    SupportedCardTypesStruct cardTypes;
    uint8_t transparentState;
    uint8_t transparentStatus;

    Outputs() { std::memset(static_cast<void*>(this), kSentinel, sizeof *this); }
};

/// The inputs an operation reads, set up once per reader.
struct Inputs {
    VelReaderConfiguration configuration;
    VelExtendedConfiguration extended;
    VelHashData hash;
    VelLedConfiguration led;
    VelBlobHeader smartCardHeader;
    std::string iniFile;
    std::string hwgIn;
    std::string hwgOut;
    std::string bleIn;
    std::string bleOut;
};

struct Operation {
    char const* name;
    unsigned sims;
    /// Metadata gathering: failed queries are tolerated by design.
    bool gathering = false;
    std::function<void(VelResult*, void*, Outputs&, Inputs const&)> call;
    /// Each failed try waits out the transfer's retries and polls in real
    /// time: a spread of phrases (first, second, every eighth, last) instead of all.
    bool slow = false;
    /// The phrases of the clean run on the SerialBinary reader (when it offers
    /// the operation): the serial rows are split by phrase into test cases
    /// before anything runs, so the table says how many there are and the
    /// clean run checks it.
    size_t serialPhrases = 0;
    /// Files the operation writes; they must keep their sentinel content when it fails.
    std::function<std::vector<std::string>(Inputs const&)> writes = [](Inputs const&) {
        return std::vector<std::string>{};
    };
};

std::vector<Operation> Operations()
{
    std::vector<Operation> ops;
    auto add = [&ops](char const* name, unsigned sims, std::function<void(VelResult*, void*, Outputs&, Inputs const&)> call) {
        Operation op;
        op.name = name;
        op.sims = sims;
        op.call = std::move(call);
        ops.push_back(std::move(op));
        return &ops.back();
    };
    add("Init", kFr | kKl, [](VelResult* r, void* h, Outputs&, Inputs const&) { Vel_Init(r, h); })->gathering = true;
    add("RefreshMetadata", kFr | kKl,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { Vel_RefreshMetadata(r, h); })
        ->gathering = true;
    add("GetMetadataStruct", kFr | kKl,
        [](VelResult* r, void* h, Outputs& o, Inputs const&) { Vel_GetMetadataStruct(r, h, &o.metadata, true); })
        ->gathering = true;
    add("Beep", kFr | kKl, [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_Beep(r, h, 2, 1); });
    add("GetCardData", kFr, [](VelResult* r, void* h, Outputs& o, Inputs const&) {
        VelReader_GetCardData(r, h, o.card, sizeof o.card, &o.bitCount, 1);
    });
    add("GetBeeperVolume", kFr,
        [](VelResult* r, void* h, Outputs& o, Inputs const&) { VelReader_GetBeeperVolume(r, h, &o.volume); });
    add("SetBeeperVolume", kFr | kKl,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_SetBeeperVolume(r, h, 3); });
    add("GetReaderConfiguration", kFr, [](VelResult* r, void* h, Outputs& o, Inputs const&) {
        VelReader_GetReaderConfiguration(r, h, 1, &o.configuration, &o.extended);
    });
    add("SetReaderConfiguration", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_SetReaderConfiguration(r, h, 1, &in.configuration, &in.extended, &in.hash);
    });
    add("GetModuleState", kFr,
        [](VelResult* r, void* h, Outputs& o, Inputs const&) { VelReader_GetModuleState(r, h, 1, &o.moduleState); });
    add("SetModuleState", kFr, [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_SetModuleState(r, h, 1, 2); });
    add("GetLedConfiguration", kFr,
        [](VelResult* r, void* h, Outputs& o, Inputs const&) { VelReader_GetLedConfiguration(r, h, 1, &o.led); });
    add("SetLedConfiguration", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const& in) { VelReader_SetLedConfiguration(r, h, 1, &in.led); });
    add("EnableKeystroking", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_EnableKeystroking(r, h, false); });
    add("GetLuid", kFr, [](VelResult* r, void* h, Outputs& o, Inputs const&) { VelReader_GetLuid(r, h, &o.luid); });
    add("SetLuid", kFr, [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_SetLuid(r, h, 0x1234); });
    add("WriteUserDefaultsToReader", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_WriteUserDefaultsToReader(r, h); });
    add("ResetToFactoryDefaults", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_ResetReaderConfiguration(r, h, 1); });
    add("ResetToUserDefaults", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_ResetReaderConfiguration(r, h, 2); });
    add("GetSupportedCardTypes", kFr | kKl,
        [](VelResult* r, void* h, Outputs& o, Inputs const&) { VelReader_GetSupportedCardTypes(r, h, &o.cardTypes); });
    add("EnableTransparentMode", kFr,
        [](VelResult* r, void* h, Outputs&, Inputs const&) { VelReader_EnableTransparentMode(r, h, true, true); });
    add("GetTransparentModeStatus", kFr, [](VelResult* r, void* h, Outputs& o, Inputs const&) {
        VelReader_GetTransparentModeStatus(r, h, &o.transparentState, &o.transparentStatus);
    });
    add("ReadSmartCardConfigurationFromReader", kFr, [](VelResult* r, void* h, Outputs& o, Inputs const& in) {
        o.smartCard.Header = in.smartCardHeader;
        VelReader_ReadSmartCardConfigurationFromReader(r, h, &o.smartCard);
    });
    add("WriteSmartCardConfigurationToReader", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_WriteSmartCardConfigurationToReader(r, h, in.iniFile.c_str());
    });
    add("ReadHwgFileFromReader", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_ReadHwgFileFromReader(r, h, in.hwgOut.c_str(), true);
    })->writes = [](Inputs const& in) { return std::vector<std::string>{in.hwgOut}; };
    add("WriteHwgFileToReader", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_WriteHwgFileToReader(r, h, in.hwgIn.c_str());
    });
    add("ReadBleConfigurationFromReader", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_ReadBleConfigurationFromReader(r, h, VEL_BLE_KEY, in.bleOut.c_str());
    });
    ops.back().writes = [](Inputs const& in) { return std::vector<std::string>{in.bleOut}; };
    ops.back().slow = true;
    add("WriteBleConfigurationToReader", kFr, [](VelResult* r, void* h, Outputs&, Inputs const& in) {
        VelReader_WriteBleConfigurationToReader(r, h, VEL_BLE_KEY, in.bleIn.c_str());
    })->slow = true;

    // What the SerialBinary reader offers, with the phrases of each clean run
    // (the reader refuses module state, transparent mode, smart card and BLE
    // configuration).
    std::map<std::string, size_t> const serial = {
        {"Init", 29},
        {"RefreshMetadata", 29},
        {"GetMetadataStruct", 29},
        {"Beep", 1},
        {"GetCardData", 1},
        {"GetBeeperVolume", 1},
        {"SetBeeperVolume", 1},
        {"GetReaderConfiguration", 7},
        {"SetReaderConfiguration", 8},
        {"GetLedConfiguration", 2},
        {"SetLedConfiguration", 5},
        {"EnableKeystroking", 20},
        {"GetLuid", 1},
        {"SetLuid", 3},
        {"WriteUserDefaultsToReader", 1},
        {"ResetToFactoryDefaults", 2},
        {"ResetToUserDefaults", 1},
        {"GetSupportedCardTypes", 1},
        {"ReadHwgFileFromReader", 28},
        {"WriteHwgFileToReader", 56},
    };
    for (Operation& op : ops) {
        auto const found = serial.find(op.name);
        if (found != serial.end()) {
            op.sims |= kSb;
            op.serialPhrases = found->second;
        }
    }
    return ops;
}

std::string Text(char const* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string Describe(VelResult const& r)
{
    std::string text = Text(r.ExceptionType, sizeof r.ExceptionType) + ": " + Text(r.Message, sizeof r.Message);
    if (r.HasProtocolException) {
        text += " | protocol " + Text(r.ProtocolExceptionType, sizeof r.ProtocolExceptionType) + ": " +
                Text(r.ProtocolMessage, sizeof r.ProtocolMessage);
    }
    return text;
}

/// Where two records first differ, or -1.
long FirstDifference(void const* left, void const* right, size_t size)
{
    auto const* a = static_cast<unsigned char const*>(left);
    auto const* b = static_cast<unsigned char const*>(right);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

constexpr VelBlobHeader kSmartCardHeader{2, 0, 5, 0};

/// GetSupportedCardTypes zeroes its record before it reads the reader: after a
/// failure the record reads all zero, which is its documented "untouched".
Outputs FailureExpectation(Operation const& op)
{
    Outputs expected;
    if (std::string(op.name) == "GetSupportedCardTypes") {
        std::memset(&expected.cardTypes, 0, sizeof expected.cardTypes);
    }
    if (std::string(op.name) == "ReadSmartCardConfigurationFromReader") {
        expected.smartCard.Header = kSmartCardHeader; // the caller's input
    }
    return expected;
}

using VelTestSupport::SerialDefinition;
using VelTestSupport::ToC;

std::string IniText()
{
    std::string const covered = "[Blob0]\nhdr=2 0 5 0\ndata=9 10 11 12 13\n";
    return covered + "[EOF]\niEndOfIniFile=" +
           VelCommon::CalculateCrc32Hex(std::vector<uint8_t>(covered.begin(), covered.end()));
}

/// The stored-defaults wait of a SerialBinary reader, taken without sleeping.
class NoWait : public VelCommon::TimeDelay {
public:
    void DelayMilliseconds(int) override {}
    void DelaySeconds(int) override {}
};

// ---- The reader under test --------------------------------------------------------------------

/// One simulated reader opened through the C interface, with one fault that
/// can be placed at any phrase.
class Line {
public:
    explicit Line(Sim sim)
        : sim_(sim)
    {
        VelProtocol::ProtocolFacade::SetTimeDelayFactory([] { return std::make_unique<NoWait>(); });
        featureReport_ = std::make_shared<VelTestSupport::SimulatedFeatureReportReader>();
        featureReport_->WithState([](VelTestSupport::SimulatedReaderState& s) {
            // The RF Legic module offers transparent mode; module 1 is known.
            s.installedHardware = 0x08;
            s.supportedHardware = 0x3FF;
            s.moduleStates[1] = 0;
            s.supportedCards = {kCdvi};
            s.cardPresent = true;
            s.cardBitCount = 26;
            for (size_t i = 0; i < s.cardData.size(); ++i) {
                s.cardData[i] = static_cast<uint8_t>(0x30 + i);
            }
        });
        kly36_ = std::make_shared<VelTestSupport::SimulatedKly36Reader>();
        kly36_->SetSupportedCards({kCdvi});
        frInjector_ = std::make_shared<VelTestSupport::UsbFaultInjector>(featureReport_, kFeatureReportPath, 8);
        klInjector_ = std::make_shared<VelTestSupport::UsbFaultInjector>(kly36_, kKly36Path, 24);
        Plug();
        if (sim_ == Sim::SerialBinary) {
            serial_ = std::make_unique<VelTestSupport::SimulatedSerialBinaryReader>();
            serial_->Update([](VelTestSupport::SimulatedSerialBinaryState& s) { s.supportedCards = {kCdvi}; });
        }
    }
    ~Line()
    {
        Close();
        VelProtocol::ProtocolFacade::SetTimeDelayFactory({});
    }
    Line(Line const&) = delete;
    Line& operator=(Line const&) = delete;

    Sim sim() const { return sim_; }
    void* handle() const { return handle_; }

    void Plug()
    {
        if (sim_ == Sim::FeatureReport) {
            HidApiStandIn::AddDevice({kFeatureReportPath, kVendorId, kFeatureReportProductId, L"FR-F", L"Reader",
                                      std::nullopt, frInjector_});
        }
        if (sim_ == Sim::Kly36) {
            HidApiStandIn::AddDevice(
                {kKly36Path, kVendorId, kKly36ProductId, L"KL-F", L"Reader", std::nullopt, klInjector_});
        }
    }

    /// Opens and initialises the reader; a failure is a test failure.
    void Open()
    {
        VelCommon::ReaderDefinition definition;
        switch (sim_) {
        case Sim::FeatureReport:
            definition = VelTestSupport::UsbDefinition(VelCommon::ProtocolType::FeatureReport, kVendorId,
                                                        kFeatureReportProductId, "FR-F");
            break;
        case Sim::Kly36:
            definition =
                VelTestSupport::UsbDefinition(VelCommon::ProtocolType::Kly36, kVendorId, kKly36ProductId, "KL-F");
            break;
        case Sim::SerialBinary: definition = SerialDefinition(serial_->PortPath()); break;
        }
        VelReaderDefinition const c = ToC(definition);
        VelResult result;
        handle_ = VelReader_Open(&result, &c, 1);
        ASSERT_NE(handle_, nullptr) << Describe(result);
        Vel_Init(&result, handle_);
        ASSERT_FALSE(result.HasException) << Describe(result);
    }

    void Close()
    {
        if (handle_ != nullptr) {
            VelResult result;
            Vel_Close(&result, handle_);
            EXPECT_FALSE(result.HasException) << Describe(result);
            handle_ = nullptr;
        }
    }

    /// Counts phrases from now.
    void StartCount()
    {
        switch (sim_) {
        case Sim::FeatureReport: frInjector_->ResetCount(); break;
        case Sim::Kly36: klInjector_->ResetCount(); break;
        case Sim::SerialBinary: serialBase_ = serial_->Frames().size(); break;
        }
    }
    size_t Counted() const
    {
        switch (sim_) {
        case Sim::FeatureReport: return frInjector_->Phrases();
        case Sim::Kly36: return klInjector_->Phrases();
        case Sim::SerialBinary: return serial_->Frames().size() - serialBase_;
        }
        return 0;
    }

    void Arm(UsbFault fault, size_t phrase)
    {
        switch (sim_) {
        case Sim::FeatureReport: frInjector_->Arm(fault, phrase); break;
        case Sim::Kly36: klInjector_->Arm(fault, phrase); break;
        case Sim::SerialBinary: {
            serialBase_ = serial_->Frames().size();
            serialFaultFrame_ = serialBase_ + phrase;
            VelTestSupport::SerialReplyShaping shaping;
            switch (fault) {
            case UsbFault::NoReply: shaping.silent = true; break;
            case UsbFault::ShortReply:
                shaping.halve = true;
                break;
            case UsbFault::ErrorReply:
                shaping.bareStatus = true;
                shaping.sw1 = 0x6A;
                shaping.sw2 = 0x82;
                break;
            case UsbFault::Disconnect: shaping.hangUp = true; break;
            }
            serial_->ShapeFrame(serialFaultFrame_, shaping);
            break;
        }
        }
    }

    /// Whether the armed fault reached the host.
    bool Delivered() const
    {
        switch (sim_) {
        case Sim::FeatureReport: return frInjector_->Delivered();
        case Sim::Kly36: return klInjector_->Delivered();
        case Sim::SerialBinary:
            // Every SerialBinary frame is answered and its answer read.
            return serial_->Frames().size() >= serialFaultFrame_;
        }
        return false;
    }

    void Disarm()
    {
        switch (sim_) {
        case Sim::FeatureReport: frInjector_->Disarm(); break;
        case Sim::Kly36: klInjector_->Disarm(); break;
        case Sim::SerialBinary: serial_->ClearFrameShaping(); break;
        }
    }

    /// Keeps a disconnected reader gone: every later call on the open handle fails.
    void StayUnplugged()
    {
        switch (sim_) {
        case Sim::FeatureReport: HidApiStandIn::Unplug(kFeatureReportPath); break;
        case Sim::Kly36: HidApiStandIn::Unplug(kKly36Path); break;
        case Sim::SerialBinary:
            // The hang-up thread takes the line down; wait for it to be gone.
            for (int i = 0; i < 200 && !serial_->HungUp(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            break;
        }
    }

    /// Closes the handle, plugs the reader in again and reopens it.
    void Reconnect()
    {
        Close();
        if (sim_ == Sim::SerialBinary) {
            VelTestSupport::SimulatedSerialBinaryState const state = serial_->Snapshot();
            serial_ = std::make_unique<VelTestSupport::SimulatedSerialBinaryReader>();
            serial_->Update([&state](VelTestSupport::SimulatedSerialBinaryState& s) { s = state; });
        } else {
            Plug();
        }
        Open();
    }

    /// A cheap operation the reader offers, to show that it works.
    bool Probe(std::string& why)
    {
        VelResult result;
        if (sim_ == Sim::Kly36) {
            VelReader_Beep(&result, handle_, 1, 0);
        } else {
            uint8_t volume = 0;
            VelReader_GetBeeperVolume(&result, handle_, &volume);
        }
        why = Describe(result);
        return !result.HasException;
    }

private:
    HidApiStandIn::Scope scope_; // first: the stand-in is reset before the devices are added
    Sim sim_;
    std::shared_ptr<VelTestSupport::SimulatedFeatureReportReader> featureReport_;
    std::shared_ptr<VelTestSupport::SimulatedKly36Reader> kly36_;
    std::shared_ptr<VelTestSupport::UsbFaultInjector> frInjector_;
    std::shared_ptr<VelTestSupport::UsbFaultInjector> klInjector_;
    std::unique_ptr<VelTestSupport::SimulatedSerialBinaryReader> serial_;
    size_t serialBase_ = 0;
    size_t serialFaultFrame_ = 0;
    void* handle_ = nullptr;
};

// ---- The table --------------------------------------------------------------------------------

/// One test case: a (reader, operation) row, or for the SerialBinary reader a
/// slice of it (one fault kind, a range of phrases), so that CTest runs the
/// slow serial slices side by side, each in its own process on its own
/// pseudo-terminal.
struct Case {
    Sim sim;
    Operation op;
    std::vector<UsbFault> faults{kFaults.begin(), kFaults.end()};
    /// The phrases this case faults, first to last; 0, 0: every phrase the
    /// clean run counts (the USB rows).
    size_t firstPhrase = 0;
    size_t lastPhrase = 0;
    /// Whether the row is cut into phrase ranges (the range is then part of the name).
    bool ranged = false;
};

std::string CaseName(Case const& c)
{
    std::string name = std::string(SimName(c.sim)) + "_" + c.op.name;
    if (c.faults.size() == 1) {
        name += std::string("_") + VelTestSupport::UsbFaultName(c.faults.front());
    }
    if (c.ranged) {
        name += "_Phrases" + std::to_string(c.firstPhrase) + "to" + std::to_string(c.lastPhrase);
    }
    return name;
}

void PrintTo(Case const& c, std::ostream* os) { *os << CaseName(c); }

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Sim sim : {Sim::FeatureReport, Sim::Kly36}) {
        for (Operation const& op : Operations()) {
            if ((op.sims & SimBit(sim)) != 0) {
                Case c;
                c.sim = sim;
                c.op = op;
                cases.push_back(std::move(c));
            }
        }
    }
    for (Operation const& op : Operations()) {
        if ((op.sims & kSb) == 0) {
            continue;
        }
        for (UsbFault fault : kFaults) {
            size_t const perCase = fault == UsbFault::Disconnect ? kSerialDisconnectsPerCase : kSerialPhrasesPerCase;
            for (size_t first = 1; first <= op.serialPhrases; first += perCase) {
                Case c;
                c.sim = Sim::SerialBinary;
                c.op = op;
                c.faults = {fault};
                c.firstPhrase = first;
                c.lastPhrase = std::min(op.serialPhrases, first + perCase - 1);
                c.ranged = op.serialPhrases > perCase;
                cases.push_back(std::move(c));
            }
        }
    }
    return cases;
}

std::string FileContent(std::string const& path)
{
    return VelTestSupport::ReadFileBytes(path);
}

class FaultAtEveryPhrase : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        line_ = std::make_unique<Line>(GetParam().sim);
        ASSERT_NO_FATAL_FAILURE(line_->Open());
        PrepareInputs();
    }
    void TearDown() override { line_.reset(); }

    void PrepareInputs()
    {
        std::memset(&inputs_.configuration, 0, sizeof inputs_.configuration);
        inputs_.configuration.FacDigitCount = 3;
        inputs_.configuration.IdDigitCount = 5;
        inputs_.configuration.EnableBeepOnCardRead = 1;
        inputs_.configuration.CardType = 1;
        std::memset(&inputs_.extended, 0, sizeof inputs_.extended);
        std::memset(&inputs_.hash, 0, sizeof inputs_.hash);
        inputs_.led.Enabled = 1;
        inputs_.led.Mode = 2;
        inputs_.smartCardHeader = kSmartCardHeader;
        inputs_.iniFile = directory_.File("cards.ini");
        VelTestSupport::WriteFileBytes(inputs_.iniFile, IniText());
        inputs_.hwgOut = directory_.File("out.hwg+");
        inputs_.hwgIn = directory_.File("in.hwg+");
        inputs_.bleOut = directory_.File("out.blehwg");
        inputs_.bleIn = directory_.File("in.blehwg");
        Operation const& op = GetParam().op;
        std::string const name = op.name;
        // Import files come from a clean export of the same reader.
        VelResult result;
        if (name == "WriteHwgFileToReader") {
            VelReader_ReadHwgFileFromReader(&result, line_->handle(), inputs_.hwgIn.c_str(), true);
            ASSERT_FALSE(result.HasException) << Describe(result);
        }
        if (name == "WriteBleConfigurationToReader") {
            VelReader_ReadBleConfigurationFromReader(&result, line_->handle(), VEL_BLE_KEY, inputs_.bleIn.c_str());
            ASSERT_FALSE(result.HasException) << Describe(result);
        }
    }

    /// Runs the operation once, bounded, with fresh sentinel outputs and files.
    VelResult Run(Outputs& outputs, std::string const& what)
    {
        Operation const& op = GetParam().op;
        for (std::string const& path : op.writes(inputs_)) {
            VelTestSupport::WriteFileBytes(path, kSentinelFile);
        }
        VelResult result;
        std::memset(&result, 0, sizeof result);
        Watchdog watchdog(what);
        op.call(&result, line_->handle(), outputs, inputs_);
        return result;
    }

    /// The phrases a faulted run tries, and why some are left out.
    /// A FeatureReport reader refuses with zeros, and most FeatureReport
    /// replies carry no status: zeros read as data there (no card, volume 0,
    /// an all-zero block). Such a refusal cannot be told from an answer.
    bool ZerosAreAnAnswer(UsbFault fault) const
    {
        return GetParam().sim == Sim::FeatureReport && fault == UsbFault::ErrorReply;
    }

    std::vector<size_t> PhrasesToTry(size_t count) const
    {
        Case const& c = GetParam();
        std::vector<size_t> phrases;
        size_t const first = c.firstPhrase == 0 ? 1 : c.firstPhrase;
        size_t const last = c.lastPhrase == 0 ? count : c.lastPhrase;
        for (size_t k = first; k <= last; ++k) {
            if (c.op.slow) {
                if (k <= 2 || k == count || k % 8 == 0) {
                    phrases.push_back(k);
                }
                continue;
            }
            phrases.push_back(k);
        }
        return phrases;
    }

    VelTestSupport::TempDirectory directory_;
    Inputs inputs_;
    std::unique_ptr<Line> line_;
};

TEST_P(FaultAtEveryPhrase, FailsCleanlyAndTheReaderRecovers)
{
    Operation const& op = GetParam().op;
    std::string const label = std::string(SimName(GetParam().sim)) + "/" + op.name;
    std::string const caseName = CaseName(GetParam());

    // Clean run: count the phrases and keep what the operation delivers.
    Outputs reference;
    line_->StartCount();
    VelResult const clean = Run(reference, label + " clean");
    ASSERT_FALSE(clean.HasException) << label << " fails without a fault: " << Describe(clean);
    size_t const phrases = line_->Counted();
    ASSERT_GT(phrases, 0u) << label << " sent nothing";
    if (GetParam().sim == Sim::SerialBinary) {
        // The serial row was cut into cases by this count: a different one
        // would leave phrases out or fault phrases that do not exist.
        ASSERT_EQ(phrases, op.serialPhrases) << label << ": update its phrase count in Operations()";
    }
    std::map<std::string, std::string> referenceFiles;
    for (std::string const& path : op.writes(inputs_)) {
        referenceFiles[path] = FileContent(path);
    }

    std::vector<size_t> const tried = PhrasesToTry(phrases);
    size_t cells = 0;
    size_t excused = 0;
    size_t failed = 0;
    for (UsbFault fault : GetParam().faults) {
        for (size_t k : tried) {
            std::string const cell = label + " " + VelTestSupport::UsbFaultName(fault) + " at phrase " +
                                     std::to_string(k) + " of " + std::to_string(phrases);
            SCOPED_TRACE(cell);
            ++cells;
            Outputs outputs;
            line_->Arm(fault, k);
            auto const started = std::chrono::steady_clock::now();
            VelResult const result = Run(outputs, cell);
            auto const took = std::chrono::steady_clock::now() - started;
            bool const delivered = line_->Delivered();
            line_->Disarm();
            EXPECT_LT(took, std::chrono::seconds(10)) << cell;

            if (result.HasException) {
                ++failed;
                EXPECT_GT(strnlen(result.Message, sizeof result.Message), 0u) << cell << ": no cause named";
                EXPECT_GT(strnlen(result.ExceptionType, sizeof result.ExceptionType) +
                              strnlen(result.ProtocolExceptionType, sizeof result.ProtocolExceptionType),
                          0u)
                    << cell << ": no kind named: " << Describe(result);
                Outputs const expected = FailureExpectation(op);
                long const at = FirstDifference(&outputs, &expected, sizeof outputs);
                EXPECT_EQ(at, -1) << cell << ": an output was written at byte " << at << " of the outputs";
                for (std::string const& path : op.writes(inputs_)) {
                    EXPECT_EQ(FileContent(path), kSentinelFile) << cell << ": " << path << " was written";
                }
            } else {
                bool const excusedCell = !delivered || op.gathering || ZerosAreAnAnswer(fault);
                EXPECT_TRUE(excusedCell) << cell << ": reported success";
                if (excusedCell) {
                    ++excused;
                }
                if (!op.gathering && !ZerosAreAnAnswer(fault)) {
                    long const at = FirstDifference(&outputs, &reference, sizeof outputs);
                    EXPECT_EQ(at, -1) << cell << ": success with outputs that differ from the clean run at byte "
                                      << at;
                    for (auto const& entry : referenceFiles) {
                        EXPECT_EQ(FileContent(entry.first), entry.second) << cell << ": success with a wrong file";
                    }
                }
            }

            std::string why;
            if (fault == UsbFault::Disconnect && op.gathering) {
                // Gathering an unplugged reader's metadata succeeds with empty fields.
                line_->StayUnplugged();
                ASSERT_NO_FATAL_FAILURE(line_->Reconnect());
            } else if (fault == UsbFault::Disconnect) {
                line_->StayUnplugged();
                Outputs again;
                VelResult const gone = Run(again, cell + " (still unplugged)");
                EXPECT_TRUE(gone.HasException) << cell << ": an unplugged reader reported success";
                Outputs const expected = FailureExpectation(op);
                EXPECT_EQ(FirstDifference(&again, &expected, sizeof again), -1)
                    << cell << ": an unplugged reader wrote an output";
                EXPECT_FALSE(line_->Probe(why)) << cell << ": the probe succeeded on an unplugged reader";
                ASSERT_NO_FATAL_FAILURE(line_->Reconnect());
            }
            EXPECT_TRUE(line_->Probe(why)) << cell << ": the reader does not work after the fault: " << why;
            if (HasFailure()) {
                // One broken cell says enough; the rest of the row would repeat it.
                return;
            }
        }
    }

    std::printf("[ FAULTS   ] %s: %s: phrases %zu to %zu (%zu tried) of %zu x %zu fault kinds = %zu cells (%zu failed "
                "cleanly, %zu excused)\n",
                caseName.c_str(), label.c_str(), tried.empty() ? 0 : tried.front(), tried.empty() ? 0 : tried.back(),
                tried.size(), phrases, GetParam().faults.size(), cells, failed, excused);
    Totals& t = TheTotals();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.rows.insert(label);
    t.cases += 1;
    t.phrasesByOperation[label] += tried.size() * GetParam().faults.size();
    t.cells += cells;
    t.excused += excused;
    t.failed += failed;
}

INSTANTIATE_TEST_SUITE_P(AllReaders, FaultAtEveryPhrase, ::testing::ValuesIn(Cases()),
                         [](::testing::TestParamInfo<Case> const& info) { return CaseName(info.param); });

// The SerialBinary rows are cut into cases before anything runs: together the
// cases of a row must fault every phrase of its clean run with every fault
// kind, once. This also prints the serial table's size, which no single case
// can see.
TEST(FaultTable, SerialCasesCoverEveryPhraseWithEveryFaultKind)
{
    std::map<std::string, std::set<std::pair<int, size_t>>> covered;
    size_t cases = 0;
    size_t cells = 0;
    for (Case const& c : Cases()) {
        if (c.sim != Sim::SerialBinary) {
            continue;
        }
        ++cases;
        ASSERT_EQ(c.faults.size(), 1u) << CaseName(c);
        ASSERT_GE(c.firstPhrase, 1u) << CaseName(c);
        for (size_t k = c.firstPhrase; k <= c.lastPhrase; ++k) {
            bool const fresh = covered[c.op.name].insert({static_cast<int>(c.faults.front()), k}).second;
            EXPECT_TRUE(fresh) << CaseName(c) << " repeats phrase " << k;
            ++cells;
        }
    }
    size_t operations = 0;
    size_t phrases = 0;
    for (Operation const& op : Operations()) {
        if ((op.sims & kSb) == 0) {
            continue;
        }
        ++operations;
        phrases += op.serialPhrases;
        EXPECT_EQ(covered[op.name].size(), op.serialPhrases * kFaults.size()) << op.name << " leaves cells out";
    }
    EXPECT_EQ(cells, phrases * kFaults.size());
    std::printf("[ FAULTS   ] SerialBinary table: %zu operations, %zu phrases, %zu fault kinds = %zu cells in %zu test "
                "cases\n",
                operations, phrases, kFaults.size(), cells, cases);
}

} // namespace
