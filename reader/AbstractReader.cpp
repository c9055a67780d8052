/*
 * Creates, looks up and destroys reader objects through a registry, gathers metadata from the
 * protocol facade, and runs device operations under a capability check. CreateReaderInstance opens
 * a facade and registers the reader built on it, and DestroyInstance undoes both. Gathered
 * metadata is published as a whole record, and InstallDefaultProfileLocked builds from it the
 * capability profile that checked operations need, so gathering has to come first. Locks are taken
 * in the order _readerMutex, _operationGate, _metadataMutex. Operations hold the gate shared,
 * while publishing metadata, swapping the profile and releasing the facade hold it exclusively.
 */
#include "AbstractReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "DefaultReaderCapabilityProfile.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderCapabilitySet.h"
#include "ReaderFactory.h"
#include "common/LogManager.h"
#include "facade/ProtocolFacade.h"
#include "reader/ExecutionHelpers.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace Vel {

namespace {

auto& logger = GetLogManager(false, true);

char const kChannel[] = "READER";
char const kFile[] = "AbstractReader";

char const kBeingDestroyed[] = "AbstractReader instance is being destroyed";
char const kInvalidFacade[] = "AbstractReader instance has invalid protocol facade";

// Device replies are outside input: every text query gets a buffer of this
// size and the text is taken only up to its first zero byte inside it.
constexpr size_t kQueryBufferSize = 8192;

std::unordered_map<void*, AbstractReader*> MakeRegistry()
{
    std::unordered_map<void*, AbstractReader*> registry;
    registry.max_load_factor(1.0f);
    return registry;
}

// Reads a fixed-size field that may lack a terminator: strnlen stops at N, so a completely filled
// field yields all N characters and nothing past its end is read.
template <size_t N>
std::string TextOf(char const (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

// Expects zero-terminated text. Empty text and text made only of the six listed whitespace
// characters count as blank, so " \t" gives false and " a" gives true.
bool IsNonBlank(char const* text)
{
    for (; *text != '\0'; ++text) {
        switch (*text) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r': break;
        default: return true;
        }
    }
    return false;
}

// At most 511 characters, zero-filled to the end of the field; returns the
// field's presence flag.
bool StoreText(char (&field)[VEL_READER_METADATA_TEXT_SIZE], std::string const& text)
{
    std::memset(field, 0, sizeof(field));
    // Copying at most sizeof(field) - 1 bytes leaves the last byte zero from the memset, so the
    // field is always terminated and IsNonBlank can scan it without a length.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof(field) - 1));
    return IsNonBlank(field);
}

template <typename Record, size_t N>
void StoreRecord(uint8_t (&field)[N], Record const& record)
{
    // Stops the build when a facade record and its metadata field drift apart in size; otherwise
    // the memcpy would read or write beyond one of them.
    static_assert(sizeof(Record) == N, "metadata field holds the record byte for byte");
    std::memcpy(field, &record, N);
}

// Looks at the first `count` bytes only, clamped to the field size. With count 4, {0, 0, 1, 0,
// ...} is true, while a field whose first nonzero byte is the fifth is false.
template <size_t N>
bool AnyNonZero(uint8_t const (&field)[N], size_t count)
{
    return std::any_of(field, field + std::min(count, N), [](uint8_t b) { return b != 0; });
}

std::string HardwareSummary(::InstalledHardwareInformation const& hardware)
{
    // `supported` and `installed` are indexes into the Supported and Installed arrays of the
    // hardware record, not flags. A new row must stay within those arrays.
    struct Line {
        char const* name;
        int supported;
        int installed; // -1: the reader reports no installed flag for it
    };
    static Line const kLines[] = {
        {"SAM SE", 0, 0},  {"RF AMS", 1, 1}, {"RF 125", 2, 2},     {"RF Legic", 3, 3}, {"RF BLE", 4, 4},
        {"NXP", 5, 5},     {"RF HID BLE", 6, 6}, {"Felica", 7, 7}, {"Beeper", 8, -1},  {"Nano", 9, -1},
    };
    std::string summary;
    for (Line const& line : kLines) {
        if (!summary.empty()) {
            summary += '\n';
        }
        summary += line.name;
        summary += ": ";
        if (hardware.Supported[line.supported]) {
            // The sign test must come first, since it keeps -1 from being used as an index. Rows
            // without an installed flag therefore read "Supported (Not installed)" whenever they
            // are supported.
            bool const installed = line.installed >= 0 && hardware.Installed[line.installed];
            summary += installed ? "Supported (Installed)" : "Supported (Not installed)";
        } else {
            summary += "Not Supported";
        }
    }
    return summary;
}

} // namespace

// The key is the address that CreateReaderInstance hands out as void*, and the value is the same
// object converted to AbstractReader*. The two addresses may differ under multiple inheritance, so
// a handle should be turned back into a reader through GetInstance and not by a cast.
std::unordered_map<void*, AbstractReader*> AbstractReader::_instances = MakeRegistry();
std::mutex AbstractReader::_instancesMutex;

AbstractReader::AbstractReader(void* facade, void* facadeHandle)
    : _credentialHandler(std::make_unique<GetCardDataCallbackHandler>())
    , _metadata{}
    , _facadeHandle(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(facadeHandle)))
    , _metadataLoaded(false)
    , _isBeingDestroyed(false)
{
    auto* const raw = static_cast<VelProtocol::ProtocolFacade*>(facade);
    // Hold the facade as one of its owners when it is registered, so that the
    // object outlives every use of it here whatever else closes it.
    std::shared_ptr<VelProtocol::ProtocolFacade> owner = VelProtocol::ProtocolFacade::Acquire(_facadeHandle);
    // Shared ownership is taken only if the handle resolves to the very object passed in; a handle
    // that belongs to another facade must not replace it.
    if (owner && owner.get() == raw) {
        _facade = std::move(owner);
    } else if (raw != nullptr) {
        // Aliasing an empty shared_ptr gives a pointer that is non-null but owns nothing and never
        // deletes. The caller then has to keep the facade alive for as long as this reader uses
        // it.
        _facade = std::shared_ptr<VelProtocol::ProtocolFacade>(std::shared_ptr<void>(), raw);
    }
}

// Does not close the device by its handle; ReleaseProfileAndFacadeLocked does that, or the catch
// block in CreateReaderInstance when setup fails. Derived parts are already gone when this body
// runs, which is why DestroyInstance stops the handler before the delete.
AbstractReader::~AbstractReader()
{
    // The poll thread uses the members below; it must be gone before they are.
    _credentialHandler.reset();
}

void* AbstractReader::CreateReaderInstance(VelCommon::ReaderDefinition const& definition, int retryCount)
{
    // Held for the whole creation, device opening included, so GetInstance, DestroyInstance and
    // other creations wait until this one has finished or failed.
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    ProtocolCommandResult result;
    std::memset(&result, 0, sizeof(result));
    LogDebug(logger, kChannel,
             fmt::format("Creating Lumaro instance with reader definition: ProtocolType={}, VendorId=0x{:04X}, "
                         "ProductId=0x{:04X}, UsbPath={}, SerialNumber={}",
                         static_cast<unsigned>(definition.ProtocolType), definition.DeviceId.VendorId,
                         definition.DeviceId.ProductId, TextOf(definition.DeviceId.UsbPath),
                         TextOf(definition.DeviceId.SerialNumber)));
    // A negative count would otherwise mean billions of attempts with both
    // registry locks held.
    int const attempts = std::max(retryCount, 0);
    VelProtocol::ProtocolHandle const handle = VelProtocol::ProtocolFacade::CreateInstance(definition, attempts, &result);
    if (result.HasException) {
        throw ReaderException(TextOf(result.Message), kFile, 81, "CreateReaderInstance");
    }
    VelProtocol::ProtocolFacade* const facade = VelProtocol::ProtocolFacade::GetInstance(handle);
    if (facade == nullptr) {
        throw ReaderException("Failed to get protocol facade instance", kFile, 87, "CreateReaderInstance");
    }
    // Owns the reader until it is registered, because the emplace can still throw when memory runs
    // out.
    std::unique_ptr<Reader> reader;
    try {
        reader.reset(ReaderFactory::BuildLumaro(facade, reinterpret_cast<void*>(static_cast<uintptr_t>(handle))));
        _instances.emplace(reader.get(), reader.get());
    } catch (...) {
        // Nobody else knows the facade yet: close the device again.
        reader.reset();
        // Closed only after the reader has been reset, so the reader's own share of the facade is
        // already dropped at this point.
        VelProtocol::ProtocolFacade::DestroyInstance(handle);
        throw;
    }
    // Ownership leaves the unique_ptr here. From now on DestroyInstance, called with this same
    // address, is what deletes the reader.
    return reader.release();
}

// Returns null for a null or unregistered handle. The pointer is not an owning one: it is valid
// only until DestroyInstance runs for that handle.
AbstractReader* AbstractReader::GetInstance(void* handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> registryLock(_instancesMutex);
    auto const found = _instances.find(handle);
    return found == _instances.end() ? nullptr : found->second;
}

// Takes the reader out of the registry, stops its callbacks, releases profile and facade, then
// deletes it. A null, unknown or already destroyed handle is ignored, so a repeated sequential
// call does nothing.
void AbstractReader::DestroyInstance(void* handle)
{
    if (handle == nullptr) {
        return;
    }
    AbstractReader* reader = nullptr;
    {
        std::lock_guard<std::mutex> registryLock(_instancesMutex);
        auto const found = _instances.find(handle);
        if (found == _instances.end() || found->second->_isBeingDestroyed.load()) {
            return;
        }
        reader = found->second;
        // Deleting here would free the handler while its own callback is still on the stack. The
        // test comes before the erase, so a refused reader stays registered and usable.
        if (reader->_credentialHandler->IsDispatchThread()) {
            throw ReaderException("A reader cannot be closed from inside one of its own credential callbacks", kFile,
                                  133, "DestroyInstance");
        }
        // Erasing under the registry lock decides between competing callers: the second one no
        // longer finds the handle and returns without touching the reader.
        _instances.erase(found);
    }
    // Makes a metadata call that is still waiting for _readerMutex throw once it gets the lock,
    // instead of starting new device queries.
    reader->_isBeingDestroyed.exchange(true);
    // Stopped while neither the registry lock nor _readerMutex is held, so a callback in progress
    // that needs one of them can still finish.
    reader->_credentialHandler->Stop();
    {
        // The inner scope unlocks the mutex before the delete, since the mutex is a member of the
        // object being deleted.
        std::lock_guard<std::mutex> readerLock(reader->_readerMutex);
        reader->ReleaseProfileAndFacadeLocked();
    }
    delete reader;
}

// Gives up the device but leaves the reader registered, so DestroyInstance is still needed.
// Afterwards metadata calls throw for the missing facade and checked operations throw for the
// missing profile. A second call finds nothing left to release.
void AbstractReader::Close()
{
    std::lock_guard<std::mutex> readerLock(_readerMutex);
    ReleaseProfileAndFacadeLocked();
}

// The caller must hold _readerMutex. It must not hold _operationGate, not even shared, because the
// exclusive lock below would then wait for its own thread.
void AbstractReader::ReleaseProfileAndFacadeLocked()
{
    // Exclusive: waits for every capability-checked operation still using the
    // profile or the facade, and lets none start until both are gone.
    std::unique_lock<std::shared_mutex> gate(_operationGate);
    if (_capabilityProfile) {
        // Kept instead of freed, because GetReaderCapabilityProfile hands out references that
        // outlive its lock. Retired profiles live until the reader is deleted.
        _retiredProfiles.push_back(std::move(_capabilityProfile));
        _capabilityProfile.reset();
    }
    // The local copy keeps an owned facade alive through DestroyInstance. Being declared after the
    // gate, it is dropped before the gate reopens.
    std::shared_ptr<VelProtocol::ProtocolFacade> facade = std::move(_facade);
    _facade.reset();
    if (_facadeHandle != 0) {
        if (facade) {
            VelProtocol::ProtocolFacade::DestroyInstance(_facadeHandle);
        }
        _facadeHandle = 0;
    }
}

void AbstractReader::Init()
{
    GatherMetadata(MetadataCaller::Init, false);
}

void AbstractReader::RefreshMetadata()
{
    GatherMetadata(MetadataCaller::Refresh, false);
}

// Without forceRefresh the device is queried only if nothing has been gathered yet; later calls
// return a copy of the published record.
ReaderMetadataStruct AbstractReader::GetMetadataStruct(bool forceRefresh)
{
    return GatherMetadata(MetadataCaller::Lazy, forceRefresh);
}

ReaderMetadataStruct AbstractReader::GatherMetadata(MetadataCaller caller, bool forceRefresh)
{
    // Held across all device queries, so gatherings run one at a time and Close waits for the
    // current one.
    std::lock_guard<std::mutex> readerLock(_readerMutex);
    if (_isBeingDestroyed.load()) {
        throw std::runtime_error(kBeingDestroyed);
    }
    // Tested before the cached record is considered, so a closed reader throws even if its
    // metadata had been loaded.
    if (!_facade) {
        throw std::runtime_error(kInvalidFacade);
    }
    // Only the lazy caller may be served from the cache; Init and RefreshMetadata query the device
    // each time.
    if (caller == MetadataCaller::Lazy && !forceRefresh && _metadataLoaded) {
        return MetadataSnapshot();
    }
    switch (caller) {
    case MetadataCaller::Init: LogDebug(logger, kChannel, "Initializing VEL Reader instance."); break;
    case MetadataCaller::Refresh: LogDebug(logger, kChannel, "Refreshing reader metadata."); break;
    case MetadataCaller::Lazy: LogDebug(logger, kChannel, "Populating reader metadata (lazy load)."); break;
    }
    // Gathered aside and published whole: whoever reads the metadata meanwhile
    // sees the previous record, never one half cleared.
    auto gathered = std::make_unique<ReaderMetadataStruct>();
    PopulateMetadata(*gathered);
    PublishMetadata(*gathered);
    _metadataLoaded = true;
    return *gathered;
}

void AbstractReader::PublishMetadata(ReaderMetadataStruct const& metadata)
{
    // Waits for checked operations in flight, so neither they nor the profile swap overlap with a
    // change of the record.
    std::unique_lock<std::shared_mutex> gate(_operationGate);
    std::lock_guard<std::mutex> metadataLock(_metadataMutex);
    _metadata = metadata;
}

ReaderMetadataStruct AbstractReader::MetadataSnapshot() const
{
    std::lock_guard<std::mutex> metadataLock(_metadataMutex);
    return _metadata;
}

// Fills a record that is not yet published. A null facade throws to the caller, but a failure
// inside the try block is only logged, and the record keeps what was stored before it.
void AbstractReader::PopulateMetadata(ReaderMetadataStruct& metadata) const
{
    LogDebug(logger, kChannel, "Populating ReaderMetadata from protocol facade.");
    VelProtocol::ProtocolFacade* const facade = _facade.get();
    if (facade == nullptr) {
        throw ReaderException("Reader Metadata was given a null protocol facade pointer.", kFile, 431,
                              "PopulateMetadata");
    }
    // Zeroing first makes every field that is not reached later read as empty, with its presence
    // flag false.
    std::memset(&metadata, 0, sizeof(metadata));
    try {
        metadata.ProtocolType = static_cast<uint8_t>(facade->GetProtocolType());

        std::vector<char> buffer(kQueryBufferSize);
        // Clears the shared buffer before each query so that no earlier answer shows through. If
        // "ABCDEF" were followed by an unterminated "XY" without the clearing, the text would read
        // "XYCDEF".
        auto const readText = [&buffer](auto&& query) {
            std::fill(buffer.begin(), buffer.end(), '\0');
            query(buffer.data(), buffer.size());
            return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
        };
        std::string const esn = readText([&](char* b, size_t n) { facade->GetESN(b, n); });
        std::string const string2 =
            readText([&](char* b, size_t n) { facade->GetString(b, n, VelProtocol::GetStringIndex::String2); });
        std::string const string7 =
            readText([&](char* b, size_t n) { facade->GetString(b, n, VelProtocol::GetStringIndex::String7); });
        std::string const string4 =
            readText([&](char* b, size_t n) { facade->GetString(b, n, VelProtocol::GetStringIndex::String4); });
        VelCommon::DeviceId deviceId;
        std::memset(&deviceId, 0, sizeof(deviceId));
        facade->GetDeviceId(deviceId);
        std::string const partNumber = readText([&](char* b, size_t n) { facade->GetPartNumber(b, n); });
        std::vector<uint16_t> supportedCards;
        facade->GetSupportedCards(supportedCards);

        auto const module = [](int type) { return static_cast<VelProtocol::FirmwareVersionModuleType>(type); };
        // The version records start zeroed and the calls' results are not examined, so a record
        // the facade leaves untouched stays all zero and its presence flag below comes out false.
        VelProtocol::MicrocontrollerFirmwareVersion control[3]{};
        for (int type = 0; type < 3; ++type) {
            facade->GetControlFirmwareVersion(control[type], module(type));
        }
        VelProtocol::BluetoothFirmwareVersion bluetooth{};
        facade->GetBluetoothFirmwareVersion(bluetooth, module(0));
        VelProtocol::MicrocontrollerFirmwareVersion radio[3]{};
        for (int type = 0; type < 3; ++type) {
            facade->GetRadioFirmwareVersion(radio[type], module(type));
        }
        VelProtocol::FelicaSamFirmwareVersion felica{};
        facade->GetFelicaSamFirmwareVersion(felica);
        VelProtocol::HidSeSamFirmwareVersion hidSe{};
        facade->GetHidSeSamFirmwareVersion(hidSe);
        VelProtocol::NxpSamFirmwareVersion nxp{};
        facade->GetNxpAvxSamFirmwareVersion(nxp);
        // Storing starts only after the text and version queries above are done. If one of them
        // throws, ProtocolType is the only field already set.
        StoreRecord(metadata.ControlFirmwareVersion0, control[0]);
        StoreRecord(metadata.ControlFirmwareVersion1, control[1]);
        StoreRecord(metadata.ControlFirmwareVersion2, control[2]);
        StoreRecord(metadata.BluetoothFirmwareVersion, bluetooth);
        StoreRecord(metadata.RadioFirmwareVersion0, radio[0]);
        StoreRecord(metadata.RadioFirmwareVersion1, radio[1]);
        StoreRecord(metadata.RadioFirmwareVersion2, radio[2]);
        StoreRecord(metadata.FelicaSamFirmwareVersion, felica);
        StoreRecord(metadata.HidSeSamFirmwareVersion, hidSe);
        StoreRecord(metadata.NxpSamFirmwareVersion, nxp);

        metadata.EsnPresent = StoreText(metadata.Esn, esn);
        metadata.ReaderString2Present = StoreText(metadata.ReaderString2, string2);
        metadata.PartNumberPresent = StoreText(metadata.PartNumber, partNumber);
        metadata.ReaderString7Present = StoreText(metadata.ReaderString7, string7);
        metadata.ReaderString4Present = StoreText(metadata.ReaderString4, string4);
        // Vendor 0x1A2B, product 0x3 and serial "77" give "1A2B:0003 (77)". The colon and brackets
        // are there even for a zeroed device id, so this flag is always true.
        metadata.DeviceIdTextPresent =
            StoreText(metadata.DeviceIdText, fmt::format("{:04X}:{:04X} ({})", deviceId.VendorId, deviceId.ProductId,
                                                         TextOf(deviceId.SerialNumber)));
        metadata.PlaceholderText1Present = StoreText(metadata.PlaceholderText1, "Unknown");
        metadata.PlaceholderText2Present = StoreText(metadata.PlaceholderText2, "Unknown");
        metadata.MicrocontrollerTypePresent = StoreText(metadata.MicrocontrollerType, "STM32???");

        VelProtocol::ActiveConfigurationInformation active{};
        facade->GetActiveConfiguration(active);
        metadata.ConfigurationCount = active.ConfigurationCount;
        metadata.ConfigurationCountPresent = metadata.ConfigurationCount != 0;

        VelProtocol::TransparentModeStatusInformation transparent{};
        facade->GetTransparentModeStatus(transparent);
        metadata.TransparentModeSupported = transparent.Supported == 1;

        // These flags depend on the leading bytes alone: twelve for Bluetooth, four for the other
        // records. They read the stored fields and so must follow the StoreRecord calls.
        metadata.ControlFirmwareVersion0Present = AnyNonZero(metadata.ControlFirmwareVersion0, 4);
        metadata.ControlFirmwareVersion1Present = AnyNonZero(metadata.ControlFirmwareVersion1, 4);
        metadata.ControlFirmwareVersion2Present = AnyNonZero(metadata.ControlFirmwareVersion2, 4);
        metadata.RadioFirmwareVersion0Present = AnyNonZero(metadata.RadioFirmwareVersion0, 4);
        metadata.RadioFirmwareVersion1Present = AnyNonZero(metadata.RadioFirmwareVersion1, 4);
        metadata.RadioFirmwareVersion2Present = AnyNonZero(metadata.RadioFirmwareVersion2, 4);
        metadata.BluetoothFirmwareVersionPresent = AnyNonZero(metadata.BluetoothFirmwareVersion, 12);
        metadata.HidSeSamFirmwareVersionPresent = AnyNonZero(metadata.HidSeSamFirmwareVersion, 4);
        metadata.NxpSamFirmwareVersionPresent = AnyNonZero(metadata.NxpSamFirmwareVersion, 4);
        metadata.FelicaSamFirmwareVersionPresent = AnyNonZero(metadata.FelicaSamFirmwareVersion, 4);

        // Has its own handlers so that a failing hardware query costs only the hardware fields,
        // and the configuration step below still runs.
        try {
            LogTrace(logger, kChannel, "Calling GetInstalledHardware on protocol facade.");
            ::InstalledHardwareInformation hardware{};
            ProtocolCommandResult const result = facade->GetInstalledHardware(hardware);
            LogTrace(logger, kChannel,
                     fmt::format("GetInstalledHardware completed, HasException: {}",
                                 result.HasException ? "true" : "false"));
            if (result.HasException) {
                LogDebug(logger, kChannel, "GetInstalledHardware returned error: " + TextOf(result.Message));
            } else {
                // std::copy does not check the target, so ModuleSupported and ModuleInstalled must
                // be at least as long as the hardware arrays.
                std::copy(std::begin(hardware.Supported), std::end(hardware.Supported),
                          std::begin(metadata.ModuleSupported));
                std::copy(std::begin(hardware.Installed), std::end(hardware.Installed),
                          std::begin(metadata.ModuleInstalled));
                metadata.InstalledHardwarePresent = true;
                std::string const summary = HardwareSummary(hardware);
                metadata.HardwareSummaryPresent = StoreText(metadata.HardwareSummary, summary);
                metadata.HardwareSummaryCopyPresent = StoreText(metadata.HardwareSummaryCopy, summary);
            }
        } catch (std::exception const& e) {
            LogDebug(logger, kChannel, fmt::format("Exception in GetInstalledHardware: {}", e.what()));
        } catch (...) {
            LogDebug(logger, kChannel, "Unknown exception in GetInstalledHardware");
        }

        auto const count = static_cast<int32_t>(metadata.ConfigurationCount);
        // A count that turns negative in the int32_t conversion is treated like zero: the loop is
        // skipped and the active configuration is left alone.
        if (metadata.ConfigurationCountPresent && count > 0) {
            bool haveFlags = false;
            uint8_t flags[4] = {};
            // Reads the four capability flags under each configuration and requires them to agree.
            // With count 3 and configuration 1 failing to select, 0 and 2 are compared: {1, 0, 1,
            // 0} twice is stored, while {1, 0, 1, 0} against {1, 1, 1, 0} is a mismatch.
            for (int32_t i = 0; i < count; ++i) {
                if (facade->SetActiveConfiguration(static_cast<uint8_t>(i)).HasException) {
                    continue;
                }
                VelProtocol::ReaderConfigurationBlock2 block{};
                if (facade->GetConfigurationBlock2(block).HasException) {
                    continue;
                }
                uint8_t const read[4] = {block.ReaderSupportsReverseAllBytes, block.ReaderSupportsAsciiExtended,
                                         block.ReaderSupportsExtendedMode, block.EnableTalvernMode};
                // The first configuration that can be read sets the reference, which need not be
                // configuration 0; later ones are compared with it.
                if (!haveFlags) {
                    std::copy(std::begin(read), std::end(read), std::begin(flags));
                    haveFlags = true;
                } else if (!std::equal(std::begin(read), std::end(read), std::begin(flags))) {
                    // Selected before the throw because the exception skips the same call after
                    // the loop. The handler at the end of this function catches it, so the four
                    // flags stay zero and the fields stored earlier are kept.
                    facade->SetActiveConfiguration(0);
                    throw ReaderException("Block2 capability fields are inconsistent across reader configurations.",
                                          kFile, 676, "PopulateMetadata");
                }
            }
            // The loop changes the active configuration on the device, so configuration 0 is
            // selected again before going on.
            facade->SetActiveConfiguration(0);
            if (haveFlags) {
                metadata.ReaderSupportsReverseAllBytes = flags[0];
                metadata.ReaderSupportsAsciiExtended = flags[1];
                metadata.ReaderSupportsExtendedMode = flags[2];
                metadata.EnableTalvernMode = flags[3];
            }
        }
    } catch (...) {
        // Nothing is rethrown, so GatherMetadata publishes even a partly filled record and marks
        // it as loaded. Lazy calls then return that record until a refresh is asked for.
        LogDebug(logger, kChannel, "Reader Metadata: Unable to populate an unavailable metadata property.");
    }
}

// The caller must hold _readerMutex, which keeps _metadata and _facade from changing while they
// are read here, and must have gathered the metadata before.
void AbstractReader::InstallDefaultProfileLocked()
{
    // Built before the gate is taken, so running operations keep the old profile meanwhile and the
    // exclusive lock covers just the swap.
    std::shared_ptr<ReaderCapabilityProfile> profile =
        DefaultReaderCapabilityProfile::Create(_metadata, _facade.get());
    std::unique_lock<std::shared_mutex> gate(_operationGate);
    if (_capabilityProfile) {
        _retiredProfiles.push_back(std::move(_capabilityProfile));
    }
    _capabilityProfile = std::move(profile);
}

// Takes no lock itself: callers hold _operationGate at least shared, or the profile could be
// swapped during the read. Throws before a profile is installed and again after Close.
ReaderCapabilityProfile& AbstractReader::GetCapabilityProfile() const
{
    if (!_capabilityProfile) {
        throw ReaderException("Reader capability profile not initialized. Call Init() first.", kFile, 120,
                              "GetCapabilityProfile");
    }
    return *_capabilityProfile;
}

// The gate is released on return, yet the reference stays valid after a profile swap or Close,
// because replaced profiles are retired and not freed. It ends with the reader itself.
ReaderCapabilityProfile const& AbstractReader::GetReaderCapabilityProfile() const
{
    LogTrace(logger, kChannel, "Returning reader capability profile.");
    std::shared_lock<std::shared_mutex> gate(_operationGate);
    return GetCapabilityProfile();
}

// Holds the gate shared until the operation ends, so several can run at once while profile and
// facade stay in place. The body must not call Close or the metadata methods: they need
// _readerMutex and may want the gate exclusively, which can deadlock.
void AbstractReader::ExecuteWithCapabilityCheck(char const* operationName,
                                                std::initializer_list<ReaderCapability> required,
                                                CapabilityBody const& body) const
{
    std::shared_lock<std::shared_mutex> gate(_operationGate);
    ReaderCapabilityProfile const& profile = GetCapabilityProfile();
    VelProtocol::ProtocolFacade* const facade = _facade.get();
    // The Vel:: qualifier selects the free helper function; unqualified, the name would find this
    // member function instead.
    Vel::ExecuteWithCapabilityCheck(profile, operationName, required, [&]() -> ProtocolCommandResult {
        if (facade == nullptr) {
            // A profile is only ever installed beside a facade; kept for safety.
            throw std::runtime_error(kInvalidFacade);
        }
        return body(*facade);
    });
}

// Checks one capability by wrapping it in a set of its own. Without an installed profile it
// throws, like GetCapabilityProfile, and does not answer false.
bool AbstractReader::IsProfileCapableOf(ReaderCapability capability) const
{
    std::shared_lock<std::shared_mutex> gate(_operationGate);
    ReaderCapabilitySet required;
    required.WithRequiredCapability(capability);
    return GetCapabilityProfile().IsCapableOf(required);
}

} // namespace Vel
