/*
 * Puts plain functions, addressed by a numeric handle, in front of ProtocolFacade and reports each
 * command's outcome in a ProtocolCommandResult record. CreateProtocolInstance yields the handle; a
 * call on it goes through Forward, which finds the facade, checks the listed pointers and runs a
 * lambda calling the facade method of the same name. Where the facade answers with a vector, the
 * data reaches the caller's buffer after success only. USB discovery needs no handle: it works in
 * two calls on a list shared by all callers and guarded by a mutex.
 */
#include "ProtocolFacadeExports.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/LogManager.h"
#include "facade/ProtocolLibraryInfo.h"
#include "transport/TransportPayload.h"

namespace VelProtocol::FacadeExports {

namespace {

// The layer writes no log lines, but like every unit of the library it holds
// on to the logging manager so that the manager outlives it.
[[maybe_unused]] auto& logger = GetLogManager(false, true);

// Reported in the File field of refusals made here. It is a fixed text and not __FILE__, so the
// reported path does not depend on where the library is built.
constexpr char kFile[] = "external/velProtocol/src/ProtocolFacadeExports";
// The line this layer reports for a record pointer that is null.
constexpr int32_t kNullPointerLine = 100;

// The result of the last successful counting call of DiscoverUsbReaders.
std::vector<VelCommon::ReaderDefinition> _discoveredReaders;
// Held for the whole of each DiscoverUsbReaders call.
std::mutex _discoveryMutex;

// Copies text into a fixed field of the result record, cutting it to leave room for the
// terminator. With a field of 8, a text of 10 characters keeps its first 7 and field[7] becomes
// zero. N is deduced from the array, so a bare pointer does not compile.
template <size_t N>
void CopyText(char (&field)[N], std::string const& text)
{
    size_t const length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// An all-zero record stands for success: HasException is false and the text fields are empty. The
// other builders start from it, so the fields they leave alone, and the bytes behind a short text,
// hold no stray memory.
ProtocolCommandResult Cleared()
{
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// Gives the flag and the message alone. Type, file, line and function stay empty, which sets this
// answer apart from the ones Refused builds.
ProtocolCommandResult InvalidHandle()
{
    ProtocolCommandResult record = Cleared();
    record.HasException = true;
    CopyText(record.Message, "Invalid protocol handle");
    return record;
}

// Builds a failure that arises in this layer, before or after the facade's part. The line is a
// number the call site passes in, not __LINE__, so callers see the same value when code in this
// file moves.
ProtocolCommandResult Refused(char const* type, std::string const& message, int32_t line, char const* function)
{
    ProtocolCommandResult record = Cleared();
    record.HasException = true;
    CopyText(record.ExceptionType, type);
    CopyText(record.Message, message);
    CopyText(record.File, kFile);
    record.Line = line;
    CopyText(record.Function, function);
    return record;
}

// Names the argument in the message: for "deviceId" it reads "deviceId pointer cannot be null".
// All refusals made through here share one line number, so the function and the name tell them
// apart.
ProtocolCommandResult NullPointer(char const* name, char const* function)
{
    return Refused("InvalidArgument", fmt::format("{} pointer cannot be null", name), kNullPointerLine, function);
}

// Pairs an argument with the name to report for it. Pointers to different record types fit in one
// list because each converts to void const*.
struct RequiredPointer {
    void const* pointer;
    char const* name;
};

// The frame of every forwarder: the handle is looked up first and the facade
// held as a shared owner for the whole call, so a concurrent destroy cannot
// free it underneath; then the record pointers are checked; then the body runs.
template <typename Body>
ProtocolCommandResult Forward(char const* function, ProtocolHandle handle,
                              std::initializer_list<RequiredPointer> required, Body const& body)
{
    std::shared_ptr<ProtocolFacade> const facade = ProtocolFacade::Acquire(handle);
    // A handle of zero and a handle without a live facade get the same answer. As this comes
    // before the pointer checks, a bad handle together with a null pointer is reported as a bad
    // handle.
    if (handle == 0 || !facade) {
        return InvalidHandle();
    }
    // Checks in list order and stops at the first null, so with several null arguments the
    // leftmost one is named.
    for (RequiredPointer const& argument : required) {
        if (argument.pointer == nullptr) {
            return NullPointer(argument.name, function);
        }
    }
    // The body runs inside this call, so lambdas may capture the caller's arguments by reference.
    // It must dereference the listed pointers inside itself, not before Forward is entered, as
    // they are known to be non-null only from here on.
    return body(static_cast<ProtocolFacade const&>(*facade));
}

// For calls without a pointer to check, or whose pointers are left to the facade. The empty list
// makes the checking loop do nothing; the handle is still looked up as usual.
template <typename Body>
ProtocolCommandResult Forward(char const* function, ProtocolHandle handle, Body const& body)
{
    return Forward(function, handle, {}, body);
}

// Clamps instead of casting directly, which would wrap: 70000 becomes 65535 here, while a bare
// cast to 16 bits would give 4464.
uint16_t PayloadLength(size_t size)
{
    return static_cast<uint16_t>(std::min<size_t>(size, std::numeric_limits<uint16_t>::max()));
}

// Makes an owned copy of the caller's bytes. With size zero the pointer is not used at all, so it
// may be null.
std::vector<uint8_t> BytesOf(void const* data, size_t size)
{
    if (size == 0) {
        return {};
    }
    auto const* bytes = static_cast<uint8_t const*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

} // namespace

// ---- Creation, destruction, library information ------------------------------------

ProtocolHandle CreateProtocolInstance(VelCommon::ReaderDefinition const* definition, int retryCount,
                                      ProtocolCommandResult* result)
{
    // The definition is dereferenced for the facade call below, so null is refused first. The
    // return value 0 is the invalid handle, which Forward turns away later.
    if (definition == nullptr) {
        // result is optional on this path: without a record the caller still learns of the refusal
        // from the returned 0.
        if (result != nullptr) {
            *result = NullPointer("definition", "CreateProtocolInstance");
        }
        return 0;
    }
    // From here on the facade fills the record; result is handed over as given, null included.
    return ProtocolFacade::CreateInstance(*definition, retryCount, result);
}

// Returns no record, so the outcome is not reported. A call already running in Forward on another
// thread keeps its own share of the facade and can finish.
void DestroyProtocolInstance(ProtocolHandle handle)
{
    ProtocolFacade::DestroyInstance(handle);
}

// Needs no handle, so it can be called before an instance exists.
LibraryInfo BuildLibraryInfo()
{
    return BuildLibraryInfoStruct();
}

// ---- Forwarders ------------------------------------------------------------------------

ProtocolCommandResult GetDeviceId(ProtocolHandle handle, VelCommon::DeviceId* deviceId)
{
    // The pattern for a call that fills one record: the pointer is listed as required and
    // dereferenced within the lambda, after the check. The facade's own result record is returned
    // unchanged.
    return Forward("GetDeviceId", handle, {{deviceId, "deviceId"}},
                   [&](ProtocolFacade const& facade) { return facade.GetDeviceId(*deviceId); });
}

// The pattern for a call with plain values: count and duration go on as given, and a limit on them
// is not applied here.
ProtocolCommandResult Beep(ProtocolHandle handle, uint8_t count, BEEP_DURATION duration)
{
    return Forward("Beep", handle, [&](ProtocolFacade const& facade) { return facade.Beep(count, duration); });
}

ProtocolCommandResult GetActiveConfiguration(ProtocolHandle handle, ActiveConfigurationInformation* information)
{
    return Forward("GetActiveConfiguration", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.GetActiveConfiguration(*information); });
}

// The number can be anything from 0 to 255 at this point. Whether such a configuration exists is
// left for the facade to answer.
ProtocolCommandResult SetActiveConfiguration(ProtocolHandle handle, uint8_t configurationNumber)
{
    return Forward("SetActiveConfiguration", handle, [&](ProtocolFacade const& facade) {
        return facade.SetActiveConfiguration(configurationNumber);
    });
}

// Names the configuration to read by number, unlike the five block getters below, which take no
// number.
ProtocolCommandResult GetConfiguration(ProtocolHandle handle, uint8_t configurationNumber,
                                       ReaderConfiguration* configuration)
{
    return Forward("GetConfiguration", handle, {{configuration, "configuration"}}, [&](ProtocolFacade const& facade) {
        return facade.GetConfiguration(configurationNumber, *configuration);
    });
}

// The caller cannot choose a configuration in this call. The matching setter does take a number,
// so a block read here has to be given its target explicitly when written back.
ProtocolCommandResult GetConfigurationBlock1(ProtocolHandle handle, ReaderConfigurationBlock1* block)
{
    return Forward("GetConfigurationBlock1", handle, {{block, "block"}},
                   [&](ProtocolFacade const& facade) { return facade.GetConfigurationBlock1(*block); });
}

ProtocolCommandResult GetConfigurationBlock2(ProtocolHandle handle, ReaderConfigurationBlock2* block)
{
    return Forward("GetConfigurationBlock2", handle, {{block, "block"}},
                   [&](ProtocolFacade const& facade) { return facade.GetConfigurationBlock2(*block); });
}

ProtocolCommandResult GetConfigurationBlock3(ProtocolHandle handle, ReaderConfigurationBlock3* block)
{
    return Forward("GetConfigurationBlock3", handle, {{block, "block"}},
                   [&](ProtocolFacade const& facade) { return facade.GetConfigurationBlock3(*block); });
}

ProtocolCommandResult GetConfigurationBlock4(ProtocolHandle handle, ReaderConfigurationBlock4* block)
{
    return Forward("GetConfigurationBlock4", handle, {{block, "block"}},
                   [&](ProtocolFacade const& facade) { return facade.GetConfigurationBlock4(*block); });
}

ProtocolCommandResult GetConfigurationBlock5(ProtocolHandle handle, ReaderConfigurationBlock5* block)
{
    return Forward("GetConfigurationBlock5", handle, {{block, "block"}},
                   [&](ProtocolFacade const& facade) { return facade.GetConfigurationBlock5(*block); });
}

// The record is input only, hence the pointer to const; it must stay valid until the call returns,
// because the lambda passes on a reference to it.
ProtocolCommandResult SetConfiguration(ProtocolHandle handle, uint8_t configurationNumber,
                                       ReaderConfiguration const* configuration)
{
    return Forward("SetConfiguration", handle, {{configuration, "configuration"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfiguration(configurationNumber, *configuration);
    });
}

// Unlike the block getter, this takes the number of the configuration to write. It is passed
// first, ahead of the block.
ProtocolCommandResult SetConfigurationBlock1(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock1 const* block)
{
    return Forward("SetConfigurationBlock1", handle, {{block, "block"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfigurationBlock1(configurationNumber, *block);
    });
}

// Each block has its own record type and its own function, so handing over the wrong block is a
// compile error and not a run-time one.
ProtocolCommandResult SetConfigurationBlock2(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock2 const* block)
{
    return Forward("SetConfigurationBlock2", handle, {{block, "block"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfigurationBlock2(configurationNumber, *block);
    });
}

ProtocolCommandResult SetConfigurationBlock3(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock3 const* block)
{
    return Forward("SetConfigurationBlock3", handle, {{block, "block"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfigurationBlock3(configurationNumber, *block);
    });
}

ProtocolCommandResult SetConfigurationBlock4(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock4 const* block)
{
    return Forward("SetConfigurationBlock4", handle, {{block, "block"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfigurationBlock4(configurationNumber, *block);
    });
}

ProtocolCommandResult SetConfigurationBlock5(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock5 const* block)
{
    return Forward("SetConfigurationBlock5", handle, {{block, "block"}}, [&](ProtocolFacade const& facade) {
        return facade.SetConfigurationBlock5(configurationNumber, *block);
    });
}

// version receives the answer and moduleType selects what is asked for. The selector goes to the
// facade without a check.
ProtocolCommandResult GetControlFirmwareVersion(ProtocolHandle handle, MicrocontrollerFirmwareVersion* version,
                                                FirmwareVersionModuleType moduleType)
{
    return Forward("GetControlFirmwareVersion", handle, {{version, "version"}}, [&](ProtocolFacade const& facade) {
        return facade.GetControlFirmwareVersion(*version, moduleType);
    });
}

ProtocolCommandResult GetRadioFirmwareVersion(ProtocolHandle handle, MicrocontrollerFirmwareVersion* version,
                                              FirmwareVersionModuleType moduleType)
{
    return Forward("GetRadioFirmwareVersion", handle, {{version, "version"}}, [&](ProtocolFacade const& facade) {
        return facade.GetRadioFirmwareVersion(*version, moduleType);
    });
}

// Uses its own version record instead of the microcontroller one shared by the control and radio
// getters, so the buffers are not interchangeable.
ProtocolCommandResult GetBluetoothFirmwareVersion(ProtocolHandle handle, BluetoothFirmwareVersion* version,
                                                  FirmwareVersionModuleType moduleType)
{
    return Forward("GetBluetoothFirmwareVersion", handle, {{version, "version"}}, [&](ProtocolFacade const& facade) {
        return facade.GetBluetoothFirmwareVersion(*version, moduleType);
    });
}

// The three SAM getters have a record type each and take no module selector.
ProtocolCommandResult GetNxpAvxSamFirmwareVersion(ProtocolHandle handle, NxpSamFirmwareVersion* version)
{
    return Forward("GetNxpAvxSamFirmwareVersion", handle, {{version, "version"}},
                   [&](ProtocolFacade const& facade) { return facade.GetNxpAvxSamFirmwareVersion(*version); });
}

ProtocolCommandResult GetHidSeSamFirmwareVersion(ProtocolHandle handle, HidSeSamFirmwareVersion* version)
{
    return Forward("GetHidSeSamFirmwareVersion", handle, {{version, "version"}},
                   [&](ProtocolFacade const& facade) { return facade.GetHidSeSamFirmwareVersion(*version); });
}

ProtocolCommandResult GetFelicaSamFirmwareVersion(ProtocolHandle handle, FelicaSamFirmwareVersion* version)
{
    return Forward("GetFelicaSamFirmwareVersion", handle, {{version, "version"}},
                   [&](ProtocolFacade const& facade) { return facade.GetFelicaSamFirmwareVersion(*version); });
}

// With no argument but the handle, an invalid handle is the one refusal this layer itself can
// give; any other failure comes from the facade.
ProtocolCommandResult LoadStoredDefaults(ProtocolHandle handle)
{
    return Forward("LoadStoredDefaults", handle,
                   [&](ProtocolFacade const& facade) { return facade.LoadStoredDefaults(); });
}

ProtocolCommandResult EnableBootloaderMode(ProtocolHandle handle, BootloaderModule module)
{
    return Forward("EnableBootloaderMode", handle,
                   [&](ProtocolFacade const& facade) { return facade.EnableBootloaderMode(module); });
}

// firmwareFileName is not in the required list, so a null reaches the facade as it is. The facade
// is held by Forward for as long as the upgrade runs, even if the handle is destroyed meanwhile.
ProtocolCommandResult UpgradeFirmware(ProtocolHandle handle, char const* firmwareFileName)
{
    return Forward("UpgradeFirmware", handle,
                   [&](ProtocolFacade const& facade) { return facade.UpgradeFirmware(firmwareFileName); });
}

// writeLuidToFlash is a byte, not a bool, and its exact value is passed on without being reduced
// to 0 or 1.
ProtocolCommandResult WriteConfiguration(ProtocolHandle handle, uint8_t writeLuidToFlash)
{
    return Forward("WriteConfiguration", handle,
                   [&](ProtocolFacade const& facade) { return facade.WriteConfiguration(writeLuidToFlash); });
}

// The buffer and its size go to the facade together and unchecked, so the null and too-small cases
// are answered there and not with this layer's null pointer message. GetPartNumber and GetString
// do the same.
ProtocolCommandResult GetESN(ProtocolHandle handle, char* buffer, size_t bufferSize)
{
    return Forward("GetESN", handle, [&](ProtocolFacade const& facade) { return facade.GetESN(buffer, bufferSize); });
}

ProtocolCommandResult GetPartNumber(ProtocolHandle handle, char* buffer, size_t bufferSize)
{
    return Forward("GetPartNumber", handle,
                   [&](ProtocolFacade const& facade) { return facade.GetPartNumber(buffer, bufferSize); });
}

ProtocolCommandResult GetInstalledHardware(ProtocolHandle handle, InstalledHardwareInformation* information)
{
    return Forward("GetInstalledHardware", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.GetInstalledHardware(*information); });
}

// index selects the string; note that it comes last, after the buffer pair.
ProtocolCommandResult GetString(ProtocolHandle handle, char* buffer, size_t bufferSize, GetStringIndex index)
{
    return Forward("GetString", handle,
                   [&](ProtocolFacade const& facade) { return facade.GetString(buffer, bufferSize, index); });
}

ProtocolCommandResult GetSystemUptime(ProtocolHandle handle, uint32_t* uptime)
{
    return Forward("GetSystemUptime", handle, {{uptime, "uptime"}},
                   [&](ProtocolFacade const& facade) { return facade.GetSystemUptime(*uptime); });
}

// The flags are plain input by value, and the answer comes back through information alone, which
// is why just that pointer is checked.
ProtocolCommandResult GetQueuedId(ProtocolHandle handle, QueuedIdFlagParameters flags,
                                  QueuedIdInformation* information)
{
    return Forward("GetQueuedId", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.GetQueuedId(flags, *information); });
}

ProtocolCommandResult GetLuid(ProtocolHandle handle, LuidResponseInformation* luid)
{
    return Forward("GetLuid", handle, {{luid, "luid"}},
                   [&](ProtocolFacade const& facade) { return facade.GetLuid(*luid); });
}

ProtocolCommandResult SetLuid(ProtocolHandle handle, uint16_t luid)
{
    return Forward("SetLuid", handle, [&](ProtocolFacade const& facade) { return facade.SetLuid(luid); });
}

// size is the caller's choice of how much card data to ask for, while bufferSize describes the
// memory at buffer. The two are separate values and are not compared here; the facade receives
// both.
ProtocolCommandResult GetCardData(ProtocolHandle handle, GetCardDataSizeParameters size, uint8_t* buffer,
                                  size_t bufferSize)
{
    return Forward("GetCardData", handle,
                   [&](ProtocolFacade const& facade) { return facade.GetCardData(size, buffer, bufferSize); });
}

ProtocolCommandResult GetCardBitCount(ProtocolHandle handle, uint8_t* bitCount)
{
    return Forward("GetCardBitCount", handle, {{bitCount, "bitCount"}},
                   [&](ProtocolFacade const& facade) { return facade.GetCardBitCount(*bitCount); });
}

// Fills one typed record, so in contrast to GetCardData there is no buffer size to pass.
ProtocolCommandResult GetCardReadPayload(ProtocolHandle handle, GetCardDataSizeParameters size,
                                         CardReadPayload* payload)
{
    return Forward("GetCardReadPayload", handle, {{payload, "payload"}},
                   [&](ProtocolFacade const& facade) { return facade.GetCardReadPayload(size, *payload); });
}

ProtocolCommandResult GetBeeperVolume(ProtocolHandle handle, BeepVolume* volume)
{
    return Forward("GetBeeperVolume", handle, {{volume, "volume"}},
                   [&](ProtocolFacade const& facade) { return facade.GetBeeperVolume(*volume); });
}

// Takes the volume by value where the getter needs a pointer, so there is nothing to check here
// but the handle.
ProtocolCommandResult SetBeeperVolume(ProtocolHandle handle, BeepVolume volume)
{
    return Forward("SetBeeperVolume", handle,
                   [&](ProtocolFacade const& facade) { return facade.SetBeeperVolume(volume); });
}

ProtocolCommandResult GetCardAnalyzerStatus(ProtocolHandle handle, CardAnalyzerStatus* status)
{
    return Forward("GetCardAnalyzerStatus", handle, {{status, "status"}},
                   [&](ProtocolFacade const& facade) { return facade.GetCardAnalyzerStatus(*status); });
}

ProtocolCommandResult SetCardAnalyzerControl(ProtocolHandle handle, CardAnalyzerControlParameter parameter)
{
    return Forward("SetCardAnalyzerControl", handle,
                   [&](ProtocolFacade const& facade) { return facade.SetCardAnalyzerControl(parameter); });
}

ProtocolCommandResult GetMifareWriterStatus(ProtocolHandle handle, MifareWriterStatus* status)
{
    return Forward("GetMifareWriterStatus", handle, {{status, "status"}},
                   [&](ProtocolFacade const& facade) { return facade.GetMifareWriterStatus(*status); });
}

// The writer calls that carry a record take it as pointer to const and require it; the formatting
// call below has no record at all.
ProtocolCommandResult MifareWriterCreateAid(ProtocolHandle handle, MifareWriterAidInformation const* information)
{
    return Forward("MifareWriterCreateAid", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.MifareWriterCreateAid(*information); });
}

ProtocolCommandResult MifareWriterFormatCard(ProtocolHandle handle)
{
    return Forward("MifareWriterFormatCard", handle,
                   [&](ProtocolFacade const& facade) { return facade.MifareWriterFormatCard(); });
}

ProtocolCommandResult MifareWriterChangeKey(ProtocolHandle handle, MifareWriterKeyInformation const* information)
{
    return Forward("MifareWriterChangeKey", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.MifareWriterChangeKey(*information); });
}

ProtocolCommandResult MifareWriterCreateFile(ProtocolHandle handle, MifareWriterFileInformation const* information)
{
    return Forward("MifareWriterCreateFile", handle, {{information, "information"}},
                   [&](ProtocolFacade const& facade) { return facade.MifareWriterCreateFile(*information); });
}

// state is required for whichever action is given. The pointer is not const, so the facade can
// write to the record as well as read it.
ProtocolCommandResult ConfigureModuleState(ProtocolHandle handle, ReaderModuleAction action, ReaderModuleId moduleId,
                                           ReaderModuleState* state)
{
    return Forward("ConfigureModuleState", handle, {{state, "state"}}, [&](ProtocolFacade const& facade) {
        return facade.ConfigureModuleState(action, moduleId, *state);
    });
}

ProtocolCommandResult GetExtendedConfiguration(ProtocolHandle handle, VelCommon::ExtendedConfiguration* configuration)
{
    return Forward("GetExtendedConfiguration", handle, {{configuration, "configuration"}},
                   [&](ProtocolFacade const& facade) { return facade.GetExtendedConfiguration(*configuration); });
}

// Both records are required. If both are null, the message names configuration, because it stands
// first in the list.
ProtocolCommandResult SetExtendedConfiguration(ProtocolHandle handle,
                                               VelCommon::ExtendedConfiguration const* configuration,
                                               VelCommon::HashData const* hashData)
{
    return Forward("SetExtendedConfiguration", handle, {{configuration, "configuration"}, {hashData, "hashData"}},
                   [&](ProtocolFacade const& facade) {
                       return facade.SetExtendedConfiguration(*configuration, *hashData);
                   });
}

ProtocolCommandResult GetBaudRate(ProtocolHandle handle, SerialReaderBaudRate* baudRate)
{
    return Forward("GetBaudRate", handle, {{baudRate, "baudRate"}},
                   [&](ProtocolFacade const& facade) { return facade.GetBaudRate(*baudRate); });
}

ProtocolCommandResult SetBaudRate(ProtocolHandle handle, SerialReaderBaudRate baudRate)
{
    return Forward("SetBaudRate", handle, [&](ProtocolFacade const& facade) { return facade.SetBaudRate(baudRate); });
}

ProtocolCommandResult GetBleConfiguration(ProtocolHandle handle, BleConfiguration* configuration)
{
    return Forward("GetBleConfiguration", handle, {{configuration, "configuration"}},
                   [&](ProtocolFacade const& facade) { return facade.GetBleConfiguration(*configuration); });
}

ProtocolCommandResult SetBleConfiguration(ProtocolHandle handle, BleConfiguration const* configuration)
{
    return Forward("SetBleConfiguration", handle, {{configuration, "configuration"}},
                   [&](ProtocolFacade const& facade) { return facade.SetBleConfiguration(*configuration); });
}

// Four values are passed on in their given order. source and destination have the same type, so
// the compiler does not notice if they are swapped.
ProtocolCommandResult CopyConfiguration(ProtocolHandle handle, ConfigurationLocation source,
                                        ConfigurationLocation destination, uint8_t third, uint8_t fourth)
{
    return Forward("CopyConfiguration", handle, [&](ProtocolFacade const& facade) {
        return facade.CopyConfiguration(source, destination, third, fourth);
    });
}

ProtocolCommandResult GetTransparentModeStatus(ProtocolHandle handle, TransparentModeStatusInformation* status)
{
    return Forward("GetTransparentModeStatus", handle, {{status, "status"}},
                   [&](ProtocolFacade const& facade) { return facade.GetTransparentModeStatus(*status); });
}

ProtocolCommandResult EnableTransparentMode(ProtocolHandle handle, bool enable)
{
    return Forward("EnableTransparentMode", handle,
                   [&](ProtocolFacade const& facade) { return facade.EnableTransparentMode(enable); });
}

// ---- Forwarders with caller buffers ---------------------------------------------------

ProtocolCommandResult GetSupportedCards(ProtocolHandle handle, uint16_t* codes, uint32_t* count)
{
    // codes must have room for the whole list of codes. count is output only: a value the caller
    // puts there is not read as a capacity.
    return Forward("GetSupportedCards", handle, {{codes, "codes"}, {count, "count"}},
                   [&](ProtocolFacade const& facade) {
                       std::vector<uint16_t> cards;
                       ProtocolCommandResult const result = facade.GetSupportedCards(cards);
                       // On failure neither codes nor count is touched, so the caller has to look
                       // at HasException before using them. An empty list is a success with a
                       // count of zero.
                       if (!result.HasException) {
                           std::copy(cards.begin(), cards.end(), codes);
                           *count = static_cast<uint32_t>(cards.size());
                       }
                       return result;
                   });
}

// The caller provides the memory as untyped bytes, with room for the returned number of
// CardAnalyzerData records laid out one after the other. cardCount is the number passed to the
// facade.
ProtocolCommandResult GetCardAnalyzerData(ProtocolHandle handle, void* buffer, uint8_t cardCount)
{
    return Forward("GetCardAnalyzerData", handle, {{buffer, "buffer"}}, [&](ProtocolFacade const& facade) {
        std::vector<CardAnalyzerData> cards;
        ProtocolCommandResult const result = facade.GetCardAnalyzerData(cards, cardCount);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes. After a failure the buffer stays as it was.
        if (!result.HasException && !cards.empty()) {
            std::memcpy(buffer, cards.data(), cards.size() * sizeof(CardAnalyzerData));
        }
        return result;
    });
}

// No buffer size is passed, so the caller must supply room for the whole blob that the facade
// returns for this header.
ProtocolCommandResult GetBlob(ProtocolHandle handle, VelCommon::BlobHeader const* header, void* buffer)
{
    return Forward("GetBlob", handle, {{header, "header"}, {buffer, "buffer"}}, [&](ProtocolFacade const& facade) {
        std::vector<uint8_t> data;
        ProtocolCommandResult const result = facade.GetBlob(*header, data);
        if (!result.HasException && !data.empty()) {
            std::memcpy(buffer, data.data(), data.size());
        }
        return result;
    });
}

ProtocolCommandResult SetBlob(ProtocolHandle handle, VelCommon::BlobHeader const* header, void const* data,
                              size_t size)
{
    // A null data pointer is acceptable when size is zero, as there is nothing to read. The check
    // is then given a non-null substitute, and BytesOf does not look at data. With a size above
    // zero, a null is refused as usual.
    return Forward("SetBlob", handle, {{header, "header"}, {size == 0 ? "" : data, "data"}},
                   [&](ProtocolFacade const& facade) { return facade.SetBlob(*header, BytesOf(data, size)); });
}

ProtocolCommandResult GetBleBlob(ProtocolHandle handle, uint8_t bleDataType, void* buffer)
{
    // The type arrives as a byte and is cast to the enum without a range check, so an unknown
    // value is left to the facade. The size of the answer is not reported back through a
    // parameter.
    return Forward("GetBleBlob", handle, {{buffer, "buffer"}}, [&](ProtocolFacade const& facade) {
        std::vector<uint8_t> data;
        ProtocolCommandResult const result =
            facade.GetBleBlob(static_cast<VelCommon::BleDataType>(bleDataType), data);
        if (!result.HasException && !data.empty()) {
            std::memcpy(buffer, data.data(), data.size());
        }
        return result;
    });
}

ProtocolCommandResult SetBleBlob(ProtocolHandle handle, uint8_t bleDataType, void const* data, size_t size)
{
    // The same rule for an empty blob as in SetBlob: null data passes with size zero. Here there
    // is no header, so data is the one pointer to check.
    return Forward("SetBleBlob", handle, {{size == 0 ? "" : data, "data"}}, [&](ProtocolFacade const& facade) {
        return facade.SetBleBlob(static_cast<VelCommon::BleDataType>(bleDataType), BytesOf(data, size));
    });
}

// ---- Raw exchange and discovery --------------------------------------------------------

ProtocolCommandResult Transmit(ProtocolHandle handle, uint8_t const* data, size_t size, uint8_t reportType)
{
    // Tested before Forward, so here a null pointer is reported even if the handle is invalid too,
    // the reverse of the other calls. It is also refused with size zero, where SetBlob would
    // accept it.
    if (data == nullptr) {
        return Refused("InvalidArgument", "data pointer cannot be null", 778, "Transmit");
    }
    return Forward("Transmit", handle, [&](ProtocolFacade const& facade) {
        VelTransport::TransportPayload payload;
        // The payload owns a copy of the bytes, so the caller's memory is read before the exchange
        // begins and is not referred to by the payload.
        payload.data = BytesOf(data, size);
        payload.length = PayloadLength(size);
        payload.reportType = reportType;
        return facade.Transmit(payload);
    });
}

ProtocolCommandResult Receive(ProtocolHandle handle, uint8_t* buffer, size_t capacity, uint8_t reportType)
{
    // Comes before the handle lookup, as in Transmit, and with its own reported line number
    // instead of the shared one.
    if (buffer == nullptr) {
        return Refused("InvalidArgument", "buffer pointer cannot be null", 799, "Receive");
    }
    return Forward("Receive", handle, [&](ProtocolFacade const& facade) {
        VelTransport::TransportPayload payload;
        // A capacity beyond the payload's 16-bit length asks for the most it can hold.
        payload.length = PayloadLength(capacity);
        payload.reportType = reportType;
        // The payload serves both ways: its length and report type state the request, and its data
        // holds the answer afterwards.
        ProtocolCommandResult const result = facade.Receive(payload);
        if (result.HasException) {
            return result;
        }
        size_t const received = payload.data.size();
        // The length above is just a request, so the size that really arrived is compared with the
        // caller's capacity. With 65 bytes received and a capacity of 64, the call is refused and
        // nothing is copied; the answer is not cut short.
        if (received > capacity) {
            return Refused("BufferOverflow",
                           fmt::format("Received data exceeds buffer size. Actual bytes: {}, Buffer capacity: {}",
                                       received, capacity),
                           814, "Receive");
        }
        // Skips the copy for an empty answer, which still counts as success and leaves the buffer
        // unchanged.
        if (received > 0) {
            std::memcpy(buffer, payload.data.data(), received);
        }
        return result;
    });
}

// Works in two steps. With readers null it searches and returns the count; with an array and that
// same count it copies the list found by the first step, without searching again. A reader
// attached in between therefore does not show up until the next counting call.
ProtocolCommandResult DiscoverUsbReaders(VelCommon::ReaderDefinition* readers, size_t* readerCount)
{
    // Both steps use readerCount, as output in the first and as input in the second, so it is
    // checked ahead of them.
    if (readerCount == nullptr) {
        return Refused("InvalidArgument", "readerCount pointer cannot be null", 65, "DiscoverUsbReaders");
    }
    // Held from here to the return, so the list cannot change between the size comparison and the
    // copy. It does not span the caller's two calls: another thread may count in between and
    // replace the list.
    std::lock_guard<std::mutex> discoveryLock(_discoveryMutex);
    if (readers == nullptr) {
        ProtocolCommandResult const result = ProtocolFacade::DiscoverUsbReaders(_discoveredReaders);
        // After a failed search the caller's count keeps its old value.
        if (!result.HasException) {
            *readerCount = _discoveredReaders.size();
        }
        return result;
    }
    // The count must match exactly, and a larger array is refused as well: after a count of 3,
    // both 2 and 4 fail. Before the first counting call the list is empty, so just a count of 0
    // passes, and nothing is copied.
    if (*readerCount != _discoveredReaders.size()) {
        return Refused("InvalidArgument",
                       "Provided readerCount does not match the number of readers. Call DiscoverUsbReaders with "
                       "readers set to nullptr to get the required buffer size.",
                       80, "DiscoverUsbReaders");
    }
    if (!_discoveredReaders.empty()) {
        // Copies the definitions as raw bytes, which requires ReaderDefinition to stay trivially
        // copyable; a member such as std::string would break this.
        std::memcpy(readers, _discoveredReaders.data(), _discoveredReaders.size() * sizeof(VelCommon::ReaderDefinition));
    }
    // Nothing was asked of the facade in this step, so the success record is made here.
    return Cleared();
}

} // namespace VelProtocol::FacadeExports
