#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "BleDataType.h"
#include "BlobHeader.h"
#include "ExtendedConfiguration.h"
#include "FirmwareVersions.h"
#include "HashData.h"
#include "LibraryInfo.h"
#include "ProtocolCommandResult.h"
#include "ProtocolTypes.h"
#include "ReaderDefinition.h"
#include "commands/ProtocolRecords.h"
#include "commands/ReaderConfiguration.h"
#include "transport/TransportPayload.h"

namespace VelCommon {
class TimeDelay;
}

namespace VelTransport {
class Transport;
}

namespace VelProtocol {

class Protocol;

/// Names one open facade: the facade's address; 0 means none. Valid from the
/// return of CreateInstance until DestroyInstance takes it out of the registry.
using ProtocolHandle = uint64_t;

/// The protocol library's front door: one facade per open reader.
///
/// A facade owns the reader's protocol object and transport and runs one
/// operation at a time on them behind its own mutex. Every instance operation
/// returns a ProtocolCommandResult: all zero bytes on success, otherwise the
/// failure by kind (see RunCheckedFacadeFunction). Outputs, vectors and in-out
/// arguments are written only when the whole operation succeeded. Only two
/// failures leave an instance operation as an exception, both
/// std::runtime_error: "ProtocolFacade instance is being destroyed" and
/// "ProtocolFacade instance has invalid protocol or transport".
///
/// Lifetime: the registry shares ownership of each facade. DestroyInstance
/// unregisters the facade, marks it as being destroyed, takes protocol and
/// transport out under the facade mutex (waiting for a running operation) and
/// releases them outside every lock. A caller that holds the facade through
/// Acquire may still call in afterwards (it is told the facade is being
/// destroyed) and keeps the object alive until it lets go. GetInstance hands
/// out a plain pointer that is only safe while nobody destroys the facade.
///
/// Lock order: the registry mutex is never held together with a facade mutex.
class ProtocolFacade {
public:
    /// Makes the time delay that LoadStoredDefaults hands to its visitor.
    using TimeDelayFactory = std::function<std::unique_ptr<VelCommon::TimeDelay>()>;

    virtual ~ProtocolFacade();
    ProtocolFacade(ProtocolFacade const&) = delete;
    ProtocolFacade& operator=(ProtocolFacade const&) = delete;

    // ---- Life cycle and registry -------------------------------------------------

    /// Makes, connects and registers a facade for the reader the definition
    /// describes, all under the registry mutex (USB open retries included).
    /// Returns the handle, or 0 on failure. `result` may be null; otherwise on
    /// success only HasException is written (false), and on failure only the
    /// fields the failure kind names (the caller hands in a cleared record).
    /// A negative retry count is taken as 0.
    static ProtocolHandle CreateInstance(VelCommon::ReaderDefinition const& definition, int retryCount,
                                         ProtocolCommandResult* result);
    /// Unregisters the facade and releases its protocol and transport (the
    /// transport closes its device). 0, unknown handles and a second call are ignored.
    static void DestroyInstance(ProtocolHandle handle);
    /// The registered facade, or null for 0 or an unregistered handle.
    static ProtocolFacade* GetInstance(ProtocolHandle handle);
    /// The registered facade as a shared owner, or null; keeps the object
    /// alive however DestroyInstance runs meanwhile.
    static std::shared_ptr<ProtocolFacade> Acquire(ProtocolHandle handle);

    // ---- Checked runner ------------------------------------------------------------

    /// Runs body and turns whatever escapes it into the record: cleared (4616
    /// zero bytes) on success; OrvantaException family with its own type name,
    /// message, file, line and function; std::runtime_error as
    /// "StdRuntimeError", other std::exception as "StdException", anything else
    /// as "UnknownException" (file and function "Unknown", line -1). An empty
    /// body counts as throwing std::bad_function_call. Writes a trace line
    /// with the outcome. Never throws because of the body.
    static ProtocolCommandResult RunCheckedFacadeFunction(std::function<void()> const& body);
    /// The same conversion for a body that returns the operation's value: the
    /// value is stored into output only when the body returns normally. Writes
    /// no trace line.
    template <typename T>
    static ProtocolCommandResult RunCheckedFacadeFunction(std::function<T()> const& body,
                                                          std::common_type_t<T>& output)
    {
        T value{};
        ProtocolCommandResult const result = RunBody([&] { value = body(); });
        if (!result.HasException) {
            output = value;
        }
        return result;
    }

    // ---- Class-level operations (no facade, no lock) -------------------------------

    /// Enumerates USB HID devices and replaces the vector's content with a
    /// FeatureReport definition for each listed reader, in enumeration order.
    static ProtocolCommandResult DiscoverUsbReaders(std::vector<VelCommon::ReaderDefinition>& readers);
    /// Copies the protocol library's information record. Cannot fail.
    static ProtocolCommandResult GetLibraryInfo(LibraryInfo& info);
    /// Writes the 13-line text form, zero-filling the rest of the buffer;
    /// fails without writing when bufferSize is not greater than the text's length.
    static ProtocolCommandResult GetLibraryInfoAsString(char* buffer, size_t bufferSize);
    /// Replaces the vector's content with 1, 2, 3 and 0xFE.
    static ProtocolCommandResult GetSupportedProtocols(std::vector<uint8_t>& protocols);

    /// Replaces the maker of LoadStoredDefaults' time delay (tests record the
    /// wait instead of sleeping); an empty factory restores the real delay.
    static void SetTimeDelayFactory(TimeDelayFactory factory);

    // ---- Configuration ----------------------------------------------------------------

    ProtocolCommandResult GetActiveConfiguration(ActiveConfigurationInformation& information) const;
    ProtocolCommandResult SetActiveConfiguration(uint8_t configurationNumber) const;
    /// Makes the configuration active, then reads its five blocks.
    ProtocolCommandResult GetConfiguration(uint8_t configurationNumber, ReaderConfiguration& configuration) const;
    /// Block reads of the active configuration; they do not switch it.
    ProtocolCommandResult GetConfigurationBlock1(ReaderConfigurationBlock1& block) const;
    ProtocolCommandResult GetConfigurationBlock2(ReaderConfigurationBlock2& block) const;
    ProtocolCommandResult GetConfigurationBlock3(ReaderConfigurationBlock3& block) const;
    ProtocolCommandResult GetConfigurationBlock4(ReaderConfigurationBlock4& block) const;
    ProtocolCommandResult GetConfigurationBlock5(ReaderConfigurationBlock5& block) const;
    /// Makes the configuration active, then writes its five blocks in order.
    ProtocolCommandResult SetConfiguration(uint8_t configurationNumber, ReaderConfiguration const& configuration) const;
    /// Each makes the configuration active, then writes the one block.
    ProtocolCommandResult SetConfigurationBlock1(uint8_t configurationNumber, ReaderConfigurationBlock1 const& block) const;
    ProtocolCommandResult SetConfigurationBlock2(uint8_t configurationNumber, ReaderConfigurationBlock2 const& block) const;
    ProtocolCommandResult SetConfigurationBlock3(uint8_t configurationNumber, ReaderConfigurationBlock3 const& block) const;
    ProtocolCommandResult SetConfigurationBlock4(uint8_t configurationNumber, ReaderConfigurationBlock4 const& block) const;
    ProtocolCommandResult SetConfigurationBlock5(uint8_t configurationNumber, ReaderConfigurationBlock5 const& block) const;
    /// writeLuidToFlash: 0 or 1.
    ProtocolCommandResult WriteConfiguration(uint8_t writeLuidToFlash) const;
    ProtocolCommandResult CopyConfiguration(ConfigurationLocation source, ConfigurationLocation destination,
                                            uint8_t third, uint8_t fourth) const;
    /// On SerialBinary waits 1200 ms after the reply, holding the facade.
    ProtocolCommandResult LoadStoredDefaults() const;
    ProtocolCommandResult GetExtendedConfiguration(VelCommon::ExtendedConfiguration& configuration) const;
    ProtocolCommandResult SetExtendedConfiguration(VelCommon::ExtendedConfiguration const& configuration,
                                                   VelCommon::HashData const& hashData) const;

    // ---- Identity and versions ----------------------------------------------------------

    /// Copies ids, serial number (at most 255 characters) and USB path (at most
    /// 511) from the transport's definition; bytes after each terminator stay.
    ProtocolCommandResult GetDeviceId(VelCommon::DeviceId& deviceId) const;
    /// The protocol type of the transport's reader definition, or 0 when the
    /// facade holds no transport (any more). Waits for a running operation.
    VelCommon::ProtocolType GetProtocolType() const;
    ProtocolCommandResult GetControlFirmwareVersion(MicrocontrollerFirmwareVersion& version,
                                                    FirmwareVersionModuleType moduleType) const;
    ProtocolCommandResult GetRadioFirmwareVersion(MicrocontrollerFirmwareVersion& version,
                                                  FirmwareVersionModuleType moduleType) const;
    ProtocolCommandResult GetBluetoothFirmwareVersion(BluetoothFirmwareVersion& version,
                                                      FirmwareVersionModuleType moduleType) const;
    ProtocolCommandResult GetNxpAvxSamFirmwareVersion(NxpSamFirmwareVersion& version) const;
    ProtocolCommandResult GetHidSeSamFirmwareVersion(HidSeSamFirmwareVersion& version) const;
    ProtocolCommandResult GetFelicaSamFirmwareVersion(FelicaSamFirmwareVersion& version) const;
    /// Text reads: the text and a terminator when bufferSize > length, else
    /// nothing is written and the record says the buffer is too small. A null
    /// buffer counts as one of size 0.
    ProtocolCommandResult GetESN(char* buffer, size_t bufferSize) const;
    ProtocolCommandResult GetPartNumber(char* buffer, size_t bufferSize) const;
    ProtocolCommandResult GetString(char* buffer, size_t bufferSize, GetStringIndex index) const;
    ProtocolCommandResult GetInstalledHardware(InstalledHardwareInformation& information) const;
    /// The vector is replaced by the reader's codes in the reader's order.
    ProtocolCommandResult GetSupportedCards(std::vector<uint16_t>& cardTypes) const;
    ProtocolCommandResult GetSystemUptime(uint32_t& uptime) const;

    // ---- Reader settings ----------------------------------------------------------------

    ProtocolCommandResult Beep(uint8_t count, BEEP_DURATION duration) const;
    ProtocolCommandResult GetBeeperVolume(BeepVolume& volume) const;
    ProtocolCommandResult SetBeeperVolume(BeepVolume volume) const;
    ProtocolCommandResult GetLuid(LuidResponseInformation& luid) const;
    ProtocolCommandResult SetLuid(uint16_t luid) const;
    /// state is in and out: it receives the state the reader answered.
    ProtocolCommandResult ConfigureModuleState(ReaderModuleAction action, ReaderModuleId moduleId,
                                               ReaderModuleState& state) const;
    ProtocolCommandResult GetBaudRate(SerialReaderBaudRate& baudRate) const;
    ProtocolCommandResult SetBaudRate(SerialReaderBaudRate baudRate) const;
    ProtocolCommandResult GetBleConfiguration(BleConfiguration& configuration) const;
    ProtocolCommandResult SetBleConfiguration(BleConfiguration const& configuration) const;
    ProtocolCommandResult GetTransparentModeStatus(TransparentModeStatusInformation& status) const;
    ProtocolCommandResult EnableTransparentMode(bool enable) const;

    // ---- Cards ------------------------------------------------------------------------

    /// Copies the n card bytes to the start of the buffer when n <= bufferSize
    /// (the rest stays); otherwise writes nothing and reports the buffer too small.
    ProtocolCommandResult GetCardData(GetCardDataSizeParameters size, uint8_t* buffer, size_t bufferSize) const;
    ProtocolCommandResult GetCardBitCount(uint8_t& bitCount) const;
    ProtocolCommandResult GetCardReadPayload(GetCardDataSizeParameters size, CardReadPayload& payload) const;
    ProtocolCommandResult GetQueuedId(QueuedIdFlagParameters const& flags, QueuedIdInformation& information) const;

    // ---- Card analyzer and MIFARE writer ----------------------------------------------

    ProtocolCommandResult GetCardAnalyzerStatus(CardAnalyzerStatus& status) const;
    ProtocolCommandResult SetCardAnalyzerControl(CardAnalyzerControlParameter parameter) const;
    /// The vector is replaced by the reader's records.
    ProtocolCommandResult GetCardAnalyzerData(std::vector<CardAnalyzerData>& cards, uint8_t cardCount) const;
    ProtocolCommandResult GetMifareWriterStatus(MifareWriterStatus& status) const;
    ProtocolCommandResult MifareWriterCreateAid(MifareWriterAidInformation const& information) const;
    ProtocolCommandResult MifareWriterFormatCard() const;
    ProtocolCommandResult MifareWriterChangeKey(MifareWriterKeyInformation const& information) const;
    ProtocolCommandResult MifareWriterCreateFile(MifareWriterFileInformation const& information) const;

    // ---- Data transfer ------------------------------------------------------------------

    /// The vector is replaced by the blob's DataLength bytes.
    ProtocolCommandResult GetBlob(VelCommon::BlobHeader const& header, std::vector<uint8_t>& data) const;
    ProtocolCommandResult SetBlob(VelCommon::BlobHeader const& header, std::vector<uint8_t> const& data) const;
    /// The vector is replaced by the data read.
    ProtocolCommandResult GetBleBlob(VelCommon::BleDataType type, std::vector<uint8_t>& data) const;
    ProtocolCommandResult SetBleBlob(VelCommon::BleDataType type, std::vector<uint8_t> const& data) const;

    // ---- Firmware ---------------------------------------------------------------------

    ProtocolCommandResult EnableBootloaderMode(BootloaderModule module) const;
    /// Sends the whole firmware file, holding the facade throughout. A null
    /// name is handed on as an empty one.
    ProtocolCommandResult UpgradeFirmware(char const* firmwareFileName) const;

    // ---- Raw exchange (no visitor, any protocol) ---------------------------------------

    /// Sends the payload through the transport unchanged.
    ProtocolCommandResult Transmit(VelTransport::TransportPayload& payload) const;
    /// Reads payload.length bytes with payload.reportType; on success the
    /// payload's bytes are replaced by those received.
    ProtocolCommandResult Receive(VelTransport::TransportPayload& payload) const;

private:
    ProtocolFacade();

    /// Steps 1 to 3 of the runner, no trace line.
    static ProtocolCommandResult RunBody(std::function<void()> const& body);
    /// The start of every instance operation: takes the facade mutex (held by
    /// the returned lock until the operation returns), throws the two frame
    /// errors, writes the "Facade: <name>" trace line.
    std::unique_lock<std::mutex> EnterOperation(char const* name) const;
    /// The frame of every instance operation: EnterOperation, then the body
    /// through the checked runner.
    ProtocolCommandResult RunOperation(char const* name,
                                       std::function<void(Protocol&, VelTransport::Transport&)> const& body) const;
    /// The operations of one visitor: built from `args`, run in the frame;
    /// the Into form then assigns its result to `result` (only on success).
    template <typename Visitor, typename... Args>
    ProtocolCommandResult RunVisitor(char const* name, Args const&... args) const;
    template <typename Visitor, typename Result, typename... Args>
    ProtocolCommandResult RunVisitorInto(char const* name, Result& result, Args const&... args) const;
    /// The time delay LoadStoredDefaults hands on.
    static std::unique_ptr<VelCommon::TimeDelay> MakeTimeDelay();

    std::unique_ptr<Protocol> _protocol;
    std::unique_ptr<VelTransport::Transport> _transport;
    mutable std::mutex _mutex;
    std::atomic<bool> _isBeingDestroyed{false};

    /// The registry map; at process exit it leaves the facades still in it
    /// alone (their devices may already be unusable then).
    struct InstanceMap : std::unordered_map<ProtocolHandle, std::shared_ptr<ProtocolFacade>> {
        ~InstanceMap();
    };
    static InstanceMap _instances;
    static std::mutex _instancesMutex;
};

} // namespace VelProtocol
