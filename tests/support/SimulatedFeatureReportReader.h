#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedTransport.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace VelTestSupport {

/// What the simulated FeatureReport reader holds. Tests set it before (or
/// between) exchanges through `SimulatedFeatureReportReader::WithState` and
/// read back what the exchanges changed.
struct SimulatedReaderState {
    using Block = std::array<uint8_t, 8>;
    /// The five configuration blocks of one configuration, block 1 first.
    using Configuration = std::array<Block, 5>;

    // Configuration storage. Location 0 is the working set in RAM that block
    // reads and writes and the active configuration address; 1 and 2 are the
    // stored sets, 3 the factory defaults. Every location holds the same
    // number of configurations (four unless a test changes it).
    std::array<std::vector<Configuration>, 4> locations;
    uint8_t activeConfiguration = 0;
    /// Bytes 5-6 (little-endian) and 7 of the active configuration reply.
    uint16_t activeConfigurationWord = 0;
    uint8_t activeConfigurationLastByte = 0;
    /// How often 90 (write configuration: RAM to location 1) and A0 (load
    /// stored defaults: location 2 to RAM) arrived.
    uint32_t writeConfigurationCount = 0;
    uint32_t loadStoredDefaultsCount = 0;

    // Extended configuration: the 128-byte image and the two hash parts.
    std::array<uint8_t, 128> extendedConfiguration{};
    std::array<uint8_t, 16> firstHashPart{};
    std::array<uint8_t, 16> secondHashPart{};

    // The presented card; with no card the reader answers bit count 0 and
    // zero data.
    bool cardPresent = false;
    uint8_t cardBitCount = 0;
    std::array<uint8_t, 32> cardData{};

    // Identity texts. Strings are addressed 1 to 8; a missing index reads as
    // an empty string. The part number travels as 24 bytes, the ESN as 32,
    // both zero-padded.
    std::map<uint8_t, std::string> strings;
    std::string partNumber;
    std::string esn;

    // Queued card identifier: four 8-byte pages, then the status page.
    std::array<uint8_t, 32> queuedCardData{};
    uint16_t queuedWord = 0;
    uint8_t queuedByteA = 0;
    uint8_t queuedByteB = 0;
    uint8_t queuedByteC = 0;
    /// The flags byte of the last status-page request.
    uint8_t lastQueuedIdFlags = 0;

    // Beeper: the count byte of every beep request (bit 7 = long).
    std::vector<uint8_t> beeps;
    uint8_t beeperVolume = 0;

    // BLE settings: settings byte, tap-in RSSI, transmit power.
    std::array<uint8_t, 3> bleConfiguration{};

    bool transparentModeSupported = true;
    uint8_t transparentModeState = 0;
    uint8_t transparentModeStatus = 0;

    /// Module states by module id; an unknown module is not acknowledged.
    std::map<uint8_t, uint8_t> moduleStates;

    /// Firmware version bytes by (firmware kind, module); a missing entry
    /// answers zero version bytes.
    std::map<std::pair<uint8_t, uint8_t>, std::array<uint8_t, 4>> firmwareVersions;
    /// Supported card type codes, answered four per page, little-endian,
    /// followed by a zero code as the end mark.
    std::vector<uint16_t> supportedCards;
    /// Installed modules (bits 0-7) and supported modules (bits 0-9).
    uint8_t installedHardware = 0;
    uint16_t supportedHardware = 0;
    uint32_t uptime = 0;

    /// The LUID reply as sent; a LUID write stores the value in bytes 0 (low)
    /// and 1 (high).
    std::array<uint8_t, 8> luidReply{};

    // Card analyzer.
    struct AnalysedCard {
        uint16_t type = 0;
        uint16_t bitCount = 0;
        /// The card bytes in the order the reader sends them.
        std::vector<uint8_t> data;
    };
    uint16_t cardAnalyzerStatus = 0;
    uint8_t cardAnalyzerControl = 0;
    std::vector<AnalysedCard> analysedCards;

    // MIFARE writer: the error code of every acknowledgement (0 = done), the
    // four status bytes (reply bytes 2 to 5) and every request received.
    uint8_t mifareWriterErrorCode = 0;
    std::array<uint8_t, 4> mifareWriterStatus{};
    std::vector<std::vector<uint8_t>> mifareWriterRequests;

    // BLE module: sections by number (0-2 the Data blocks of 128 bytes, 4
    // the 16-byte unencrypted key, 0x10 the 128-byte key); a section never
    // written reads as zeros. A setup readies the module after
    // `blePollsBusy` busy polls (status 11). `bleStatusScript` statuses
    // answer the next BLE exchanges in place of their own (transient or
    // fatal codes); without a module every exchange answers status 7.
    bool bleModuleInstalled = true;
    uint32_t blePollsBusy = 0;
    std::vector<uint8_t> bleStatusScript;
    std::map<uint8_t, std::vector<uint8_t>> bleSections;

    // Smart-card blobs by blob type: the data as stored (4-byte words, so a
    // length that is no multiple of 4 keeps its padding).
    std::map<uint8_t, std::vector<uint8_t>> blobs;

    // Bootloader: entered by F0 m, after which every request is a chunk of a
    // firmware record (a byte count, then up to 7 bytes; three chunks per
    // record). Each chunk is answered; the third with the verdict on the
    // whole record ("." accepted, "2" bad check byte, "4" bad segment
    // record), the delay class given here. Accepted data records are
    // written into `flashedImage` at their address (plus the segment base).
    bool bootloaderActive = false;
    uint8_t bootloaderModule = 0;
    uint8_t bootloaderReturnByte = 0x07;
    uint8_t bootloaderDelayClass = '>';
    uint16_t bootloaderDelayMs = 0;
    std::vector<std::vector<uint8_t>> flashedRecords;
    std::map<uint32_t, uint8_t> flashedImage;
    bool bootloaderEndRecordSeen = false;

    // Faults of the paged reads: pages that never carry their end mark.
    bool endlessStringPaging = false;
    bool endlessSupportedCardPaging = false;

    SimulatedReaderState();
};

/// What one group handler makes of a request phrase.
struct SimulatedResponse {
    /// The report that the next get-report returns; empty when the request
    /// produces none (the reader then answers its idle report of zeros).
    std::optional<std::vector<uint8_t>> reply;
    /// When set, the request announces a data phrase: the next set-report,
    /// unless a get-report comes first, is handed here instead of being
    /// dispatched as a request.
    std::function<void(std::vector<uint8_t> const& data, SimulatedReaderState& state)> takeData;
    /// The group does not know the operation: the reader answers zeros and
    /// lists the request in `UnknownRequests()`.
    bool unknown = false;

    /// A reply of the given bytes, zero-padded to 8.
    static SimulatedResponse Reply(std::vector<uint8_t> bytes);
    static SimulatedResponse NoReply();
    static SimulatedResponse Unknown();
    static SimulatedResponse ThenData(
        std::function<void(std::vector<uint8_t> const& data, SimulatedReaderState& state)> take);
};

/// One command group of the reader (the request byte 0 it answers, or a finer
/// choice). Handlers run under the reader's lock and may keep state of their
/// own as well as use `SimulatedReaderState`.
class SimulatedFeatureReportGroup {
public:
    virtual ~SimulatedFeatureReportGroup();
    /// True when this group answers the request.
    virtual bool Accepts(std::vector<uint8_t> const& request, SimulatedReaderState const& state) const = 0;
    virtual SimulatedResponse Handle(std::vector<uint8_t> const& request, SimulatedReaderState& state) = 0;
};

/// A fault applied to the reply of matching requests.
struct SimulatedFault {
    enum class Kind {
        NoReply,      ///< the get-report fails (the transport sees no answer)
        ShortReply,   ///< the reply is cut to `length` bytes
        ReplaceReply, ///< the reply is `bytes` instead
        SetReplyByte, ///< reply byte `index` becomes `value`
    };
    Kind kind = Kind::NoReply;
    /// Leading bytes a request must start with; empty matches every request.
    std::vector<uint8_t> match;
    size_t length = 0;
    std::vector<uint8_t> bytes;
    size_t index = 0;
    uint8_t value = 0;
    /// Number of replies it still applies to; negative: every one.
    int remaining = -1;

    static SimulatedFault NoReply(std::vector<uint8_t> match, int times = -1);
    static SimulatedFault ShortReply(std::vector<uint8_t> match, size_t length, int times = -1);
    static SimulatedFault ReplaceReply(std::vector<uint8_t> match, std::vector<uint8_t> bytes, int times = -1);
    static SimulatedFault SetReplyByte(std::vector<uint8_t> match, size_t index, uint8_t value, int times = -1);
};

/// A FeatureReport reader as a device model: it answers set-report and
/// get-report exchanges the way the reader does, from `SimulatedReaderState`.
///
/// Each request phrase (a set-report) is dispatched to the newest group that
/// accepts it; its reply is what the following get-report returns. A request
/// that announces data (configuration block, LUID and extended configuration
/// writes) takes the next set-report as its data unless a get-report comes
/// first, which makes the same code a read. Requests that no group accepts
/// are logged and answered with zeros.
///
/// It plugs in as the device behind a `ScriptedTransport` and as the
/// responder of a hidapi stand-in device; tests keep it in a shared_ptr.
///
/// Thread-safe: one mutex guards the state, the groups and the log, so a test
/// may change the state while another thread talks to the reader.
class SimulatedFeatureReportReader : public ScriptedDevice, public HidApiStandIn::Responder {
public:
    /// A reader with the built-in groups (configuration blocks, extended
    /// configuration, MIFARE writer, system, LUID, device with card analyzer,
    /// card data, storage).
    SimulatedFeatureReportReader();
    ~SimulatedFeatureReportReader() override;
    SimulatedFeatureReportReader(SimulatedFeatureReportReader const&) = delete;
    SimulatedFeatureReportReader& operator=(SimulatedFeatureReportReader const&) = delete;

    /// Adds a group; it is asked before every group added earlier.
    void AddGroup(std::unique_ptr<SimulatedFeatureReportGroup> group);

    /// Runs `change` on the state under the lock and returns its result.
    template <class F>
    auto WithState(F&& change)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return change(state_);
    }
    /// A copy of the state.
    SimulatedReaderState GetState() const;

    void AddFault(SimulatedFault fault);
    void ClearFaults();

    /// Device side of a set-report: `data` is the phrase without report ID.
    void HandleSetReport(std::vector<uint8_t> const& data);
    /// Device side of a get-report of `length` bytes (report ID excluded):
    /// the reply, or nothing when a fault makes the reader not answer.
    std::optional<std::vector<uint8_t>> HandleGetReport(size_t length);

    /// As the device behind a `ScriptedTransport` (`AttachDevice`): a
    /// transmit is a set-report, a receive a get-report; a reader that does
    /// not answer makes the receive throw std::runtime_error, as the USB
    /// transport does when hidapi reports a failed get-report.
    void OnTransmit(VelTransport::TransportPayload const& payload) override;
    std::vector<uint8_t> OnReceive(uint16_t length) override;

    /// As the responder of a hidapi stand-in device (`Device::responder`), so
    /// `UsbHidTransport` reaches it: a feature report is a set-report, a
    /// feature report read a get-report; a reader that does not answer makes
    /// the read fail.
    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override;

    /// Every set-report received, in order, data phrases included.
    std::vector<std::vector<uint8_t>> Requests() const;
    /// Requests that no group accepted.
    std::vector<std::vector<uint8_t>> UnknownRequests() const;
    size_t GetReportCount() const;

private:
    mutable std::mutex mutex_;
    SimulatedReaderState state_;
    std::vector<std::unique_ptr<SimulatedFeatureReportGroup>> groups_;
    std::vector<SimulatedFault> faults_;
    std::vector<std::vector<uint8_t>> requests_;
    std::vector<std::vector<uint8_t>> unknownRequests_;
    size_t getReportCount_ = 0;
    /// The request the pending reply answers, for matching faults.
    std::vector<uint8_t> pendingRequest_;
    std::optional<std::vector<uint8_t>> pendingReply_;
    std::function<void(std::vector<uint8_t> const&, SimulatedReaderState&)> pendingData_;
};

} // namespace VelTestSupport
