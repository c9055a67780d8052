/*
 * Carries out the reader's operations by running small bodies of protocol commands inside a
 * capability-checked frame. An operation hands RunFramed a name, the capabilities it needs and a
 * body; the body returns the first failed command result or the last one, and out parameters are
 * mostly filled after the frame has ended. The file imports and exports build on this by calling
 * other operations from inside their own body, which works because a thread-local mark tells
 * RunFramed that this thread is already in a frame of the same reader. Card polling is separate:
 * Init and OnCredentialPresented both try to start it, and whichever comes second succeeds.
 */
#include "Reader.h"

#include <cstring>
#include <stdexcept>

#include "ReaderException.h"
#include "facade/ProtocolFacade.h"
#include "reader/GetCardDataCallbackHandler.h"

namespace Vel {

Reader::Reader(void* facade, void* facadeHandle)
    : AbstractReader(facade, facadeHandle)
{
}

Reader::~Reader() = default;

void Reader::Init()
{
    AbstractReader::Init();
    std::lock_guard<std::mutex> readerLock(_readerMutex);
    // The base Init has run before this lock was taken, so destruction may have begun or the
    // facade may have gone in the meantime; both are tested under the lock before a profile is
    // installed.
    if (IsBeingDestroyed()) {
        throw std::runtime_error("AbstractReader instance is being destroyed");
    }
    if (FacadeLocked() == nullptr) {
        throw std::runtime_error("AbstractReader instance has invalid protocol facade");
    }
    // The profile must be in place before polling starts, because a poll read goes through the
    // capability check. OnCredentialPresented also takes a profile as the sign that Init has run.
    // With no subscription yet, StartIfSubscribed starts nothing and the first subscription does
    // it later.
    InstallDefaultProfileLocked();
    _credentialHandler->StartIfSubscribed(MakePollFunction(61));
}

// Reads into a local payload first, so the caller's card is left as it was when the command
// throws. The empty capability list means that the read asks for no particular capability.
void Reader::GetCardData(CardData& card, VelProtocol::GetCardDataSizeParameters size) const
{
    VelProtocol::CardReadPayload payload{};
    ExecuteWithCapabilityCheck("GetCardData", {}, [&](VelProtocol::ProtocolFacade& facade) {
        return facade.GetCardReadPayload(size, payload);
    });
    // The buffer grows when it is too small for the copy and is never shrunk: in a larger one the
    // bytes after the payload keep their old values, and bitCount tells how much of the data
    // counts.
    if (card.data.size() < sizeof(payload.Data)) {
        card.data.resize(sizeof(payload.Data));
    }
    std::memcpy(card.data.data(), payload.Data, sizeof(payload.Data));
    card.bitCount = payload.BitCount;
}

// Builds the function that the poll thread calls for each read. It captures this reader by plain
// pointer, so the reader must outlive the polling. The line number serves only the exception text
// and differs by the caller that started polling.
std::function<void(CardData&)> Reader::MakePollFunction(int line) const
{
    return [this, line](CardData& card) {
        // Throwing here counts as a failed read for the poll thread, which then forgets its last
        // card; it also keeps a poll from entering the facade once destruction has begun.
        if (IsBeingDestroyed()) {
            throw ReaderException("Reader is being destroyed", "Reader", line, "operator()");
        }
        // The size is fetched for each read, so a later subscription with another size takes
        // effect at the next poll without a restart.
        GetCardData(card, _credentialHandler->GetCardDataSizeParameters());
    };
}

} // namespace Vel

// ======================================================================================
// Reader operations, configuration conversion, configuration files and
// credential subscriptions.
// ======================================================================================

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ReaderBleConfiguration.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderCapabilitySet.h"
#include "common/BleHwgFileParser.h"
#include "common/CardTypeResolver.h"
#include "common/HwgFileParser.h"
#include "common/LogManager.h"
#include "common/SmartCardConfigurationFileParser.h"
#include "common/TimeDelay.h"
#include "reader/ExecutionHelpers.h"
#include "reader/ReaderConfigurationConversion.h"

namespace Vel {

namespace {

auto& operationsLogger = GetLogManager(false, true);

char const kReaderChannel[] = "READER";
char const kReaderFile[] = "Reader";
char const kNotImplemented[] = "This function is not yet implemented.";

// The reader layer always stores the LUID with every configuration write.
constexpr uint8_t kWriteLuidToFlash = 1;

// Set while this thread runs a capability-checked body of the reader: the
// operation gate is then held, and an operation called from inside the body
// runs its frame without taking the gate again.
thread_local Reader const* t_frameHolder = nullptr;

// Marks this thread as being inside a frame of the given reader for the life of the object. The
// former mark is put back, not cleared, so a body of one reader may run an operation of another
// and still be recognised as the first reader's frame afterwards. It cannot be copied, since a
// second destructor would restore a stale mark.
class FrameHolderScope {
public:
    explicit FrameHolderScope(Reader const* reader)
        : previous_(t_frameHolder)
    {
        t_frameHolder = reader;
    }
    ~FrameHolderScope() { t_frameHolder = previous_; }
    FrameHolderScope(FrameHolderScope const&) = delete;
    FrameHolderScope& operator=(FrameHolderScope const&) = delete;

private:
    Reader const* previous_;
};

// HasException is the one failure sign the bodies look at. A body of several commands has to test
// it after each step, because the next result would otherwise hide the failure.
bool Failed(ProtocolCommandResult const& result) { return result.HasException; }

// Gives a result with all bytes zero, which Failed reads as success. Bodies use it as the starting
// value of loops that may run zero times, and as their answer when the work was done by nested
// operations.
ProtocolCommandResult Cleared()
{
    ProtocolCommandResult result;
    std::memset(&result, 0, sizeof(result));
    return result;
}

// Turns a fixed-size character field into a string. A field filled to its last byte has no
// terminator, so the length is capped at N: four bytes "ABCD" give 4 characters, "AB" followed by
// zeros gives 2.
template <size_t N>
std::string FieldText(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// ---- BLE configuration -----------------------------------------------------------------

struct BleByteOverride {
    // One byte that was changed in an import, kept with its old and new value so that the caller
    // can log it.
    uint64_t Offset;
    uint8_t OldValue;
    uint8_t NewValue;
};

// One managed byte: its offset in the configuration, the value it must have when the BLE module is
// installed, and the value otherwise.
struct BleReadOnlyByte {
    uint64_t offset;
    uint8_t installed;
    uint8_t otherwise;
};

// Bytes of a BLE configuration that the reader's firmware manages: an import
// must leave them as the firmware keeps them, which depends on whether the
// RF HID BLE module is installed.
constexpr BleReadOnlyByte kBleReadOnlyBytes[] = {
    {145, 0x00, 0x00}, {146, 0x44, 0x00}, {147, 0x49, 0x00}, {148, 0x48, 0x00},
    {173, 0xFC, 0x00}, {194, 0xC1, 0x00}, {213, 0xFC, 0x00},
};

// The metadata's installed flag of the RF HID BLE module.
constexpr size_t kRfHidBleModule = 6;

// Forces the managed bytes in place and returns only those that really changed. With the module
// installed, a 0x00 at offset 146 becomes 0x44 and yields {146, 0x00, 0x44}; a byte that is 0x44
// already yields nothing.
std::vector<BleByteOverride> ApplyBleReadOnlyBytes(std::vector<uint8_t>& data, bool rfHidBleInstalled)
{
    std::vector<BleByteOverride> overrides;
    for (BleReadOnlyByte const& entry : kBleReadOnlyBytes) {
        // The check keeps short data in bounds. A key configuration has 128 bytes and the lowest
        // managed offset is 145, so keys pass through this function unchanged.
        if (entry.offset >= data.size()) {
            continue;
        }
        uint8_t const value = rfHidBleInstalled ? entry.installed : entry.otherwise;
        uint8_t& byte = data[static_cast<size_t>(entry.offset)];
        if (byte == value) {
            continue;
        }
        overrides.push_back(BleByteOverride{entry.offset, byte, value});
        byte = value;
    }
    return overrides;
}

// The exact sizes that both the import and the export insist on; a shorter or longer configuration
// is refused, not padded or cut.
size_t ExpectedBleSize(VelCommon::BleDataType type) { return type == VelCommon::BleDataType::Data ? 384 : 128; }

char const* BleTypeName(VelCommon::BleDataType type) { return type == VelCommon::BleDataType::Data ? "Data" : "Key"; }

// ---- Files ---------------------------------------------------------------------------------

bool HasExtension(std::string const& path, char const* extension)
{
    return std::filesystem::path(path).extension().string() == extension;
}

// The waits of the smart-card import when nobody injected other ones.
VelCommon::TimeDelay& RealTimeDelay()
{
    static VelCommon::TimeDelay delay;
    return delay;
}

} // namespace

// Replaces the waits used by the smart-card import, for instance with ones that return at once.
// Passing null brings the real waits back.
void Reader::SetTimeDelay(std::shared_ptr<VelCommon::TimeDelay> delay) { _timeDelay = std::move(delay); }

// Runs a body under the capability check, in one of two ways. The outermost call on a thread goes
// through the member ExecuteWithCapabilityCheck, which takes the operation gate. A call from
// inside a body of the same reader uses the free function with the profile and facade at hand,
// because the thread holds the gate already. Comparing with this matters: a nested call on another
// reader still has to take that reader's own gate.
void Reader::RunFramed(char const* operationName, std::initializer_list<ReaderCapability> required,
                       FacadeBody const& body) const
{
    if (t_frameHolder == this) {
        VelProtocol::ProtocolFacade* const facade = FacadeLocked();
        Vel::ExecuteWithCapabilityCheck(GetCapabilityProfile(), operationName, required, [&]() {
            if (facade == nullptr) {
                throw std::runtime_error("AbstractReader instance has invalid protocol facade");
            }
            return body(*facade);
        });
        return;
    }
    ExecuteWithCapabilityCheck(operationName, required, [&](VelProtocol::ProtocolFacade& facade) {
        // Created inside the body, so the mark is set only once the gate is held and is removed
        // again, also when the body throws, before the gate is let go.
        FrameHolderScope const holder(this);
        return body(facade);
    });
}

// Tells whether the profile has a capability, without failing when it does not. It splits as
// RunFramed does: within a frame it asks the profile directly, so bodies can call it while the
// gate is held.
bool Reader::ProfileGrants(ReaderCapability capability) const
{
    if (t_frameHolder == this) {
        ReaderCapabilitySet required;
        required.WithRequiredCapability(capability);
        return GetCapabilityProfile().IsCapableOf(required);
    }
    return IsProfileCapableOf(capability);
}

// ---- Reader operations ---------------------------------------------------------------------

void Reader::Beep(uint8_t count, VelProtocol::BEEP_DURATION duration) const
{
    RunFramed("Beep", {READER_CAPABILITY_BEEPER},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.Beep(count, duration); });
}

void Reader::GetBeeperVolume(VelProtocol::BeepVolume& volume) const
{
    RunFramed("GetBeeperVolume", {READER_CAPABILITY_BEEPER},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetBeeperVolume(volume); });
}

void Reader::SetBeeperVolume(VelProtocol::BeepVolume volume) const
{
    RunFramed("SetBeeperVolume", {READER_CAPABILITY_BEEPER},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.SetBeeperVolume(volume); });
}

void Reader::AnalyzeCard(void (** /*callback*/)()) const
{
    RunFramed("AnalyzeCard", {READER_CAPABILITY_CARD_ANALYZER},
              [](VelProtocol::ProtocolFacade&) -> ProtocolCommandResult {
                  throw ReaderException(kNotImplemented, kReaderFile, 155, "operator()");
              });
}

void Reader::GetLuid(VelProtocol::LuidResponseInformation& luid) const
{
    RunFramed("GetLuid", {READER_CAPABILITY_LUID},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetLuid(luid); });
}

// Sets the LUID and then stores the configuration. The store is skipped when the first command
// fails, and that failure is what the frame gets to see.
void Reader::SetLuid(uint16_t luid) const
{
    RunFramed("SetLuid", {READER_CAPABILITY_LUID}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult const result = facade.SetLuid(luid);
        return Failed(result) ? result : facade.WriteConfiguration(kWriteLuidToFlash);
    });
}

void Reader::GetModuleState(VelProtocol::ReaderModuleId module, VelProtocol::ReaderModuleState& state) const
{
    // Reading and writing a module's state are the same command; the action argument decides
    // whether the state is filled in or applied.
    RunFramed("GetModuleState", {READER_CAPABILITY_MODULE_CONTROL}, [&](VelProtocol::ProtocolFacade& facade) {
        return facade.ConfigureModuleState(VelProtocol::ReaderModuleAction::Read, module, state);
    });
}

void Reader::SetModuleState(VelProtocol::ReaderModuleId module, VelProtocol::ReaderModuleState state) const
{
    RunFramed("SetModuleState", {READER_CAPABILITY_MODULE_CONTROL}, [&](VelProtocol::ProtocolFacade& facade) {
        // The command takes its state by reference because it also serves reads, so it is given a
        // copy and the requested state stays as passed.
        VelProtocol::ReaderModuleState written = state;
        ProtocolCommandResult const result =
            facade.ConfigureModuleState(VelProtocol::ReaderModuleAction::Write, module, written);
        return Failed(result) ? result : facade.WriteConfiguration(kWriteLuidToFlash);
    });
}

void Reader::GetQueuedCardData(VelProtocol::QueuedIdFlagParameters flags,
                               VelProtocol::QueuedIdInformation& information) const
{
    RunFramed("GetQueuedCardData", {READER_CAPABILITY_QUEUED_CARD_DATA},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetQueuedId(flags, information); });
}

// Changes the keystroking flag in all configurations, one after another: select, read block 1,
// change the flag, write the block back, store. The first failure ends the loop with no rollback:
// if index 1 of 3 fails to be selected, configuration 0 is already changed and stored while 1 and
// 2 keep their setting. A reader with no configurations counts as success. The last configuration
// handled stays the active one.
void Reader::EnableKeystroking(bool enable) const
{
    RunFramed("EnableKeystroking", {READER_CAPABILITY_KEYSTROKING}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult result = Cleared();
        // The count is read again for every configuration: a metadata refresh
        // meanwhile changes how far the loop goes.
        for (int32_t i = 0; i < static_cast<int32_t>(MetadataSnapshot().ConfigurationCount); ++i) {
            auto const index = static_cast<uint8_t>(i);
            result = facade.SetActiveConfiguration(index);
            if (Failed(result)) {
                break;
            }
            VelProtocol::ReaderConfigurationBlock1 block{};
            result = facade.GetConfigurationBlock1(block);
            if (Failed(result)) {
                break;
            }
            // The reader's flag has the opposite sense: enabling writes 0 and disabling writes 1.
            // The rest of the block goes back as it was read.
            block.DisableKeystroking = enable ? 0 : 1;
            result = facade.SetConfigurationBlock1(index, block);
            if (Failed(result)) {
                break;
            }
            result = facade.WriteConfiguration(kWriteLuidToFlash);
            if (Failed(result)) {
                break;
            }
        }
        return result;
    });
}

void Reader::ResetReaderConfiguration(CheckpointType checkpoint) const
{
    RunFramed("ResetReaderConfiguration", {READER_CAPABILITY_CONFIGURABLE}, [&](VelProtocol::ProtocolFacade& facade) {
        switch (checkpoint) {
        case CheckpointType::UserDefaults: return facade.LoadStoredDefaults();
        case CheckpointType::FactoryDefaults: {
            // The factory copy goes to Stored2, the same place WriteUserDefaultsToReader writes
            // to, so a factory reset also replaces the user defaults saved there. Loading waits
            // for the copy to succeed; otherwise the old defaults would be loaded under the name
            // of a factory reset.
            ProtocolCommandResult const result =
                facade.CopyConfiguration(VelProtocol::ConfigurationLocation::FactoryDefaults,
                                         VelProtocol::ConfigurationLocation::Stored2, 0, 0);
            return Failed(result) ? result : facade.LoadStoredDefaults();
        }
        }
        // Both known values return from the switch, so this is reached only by a number cast to
        // the enumeration.
        throw ReaderException("Unsupported checkpoint type.", kReaderFile, 764, "operator()");
    });
}

void Reader::WriteUserDefaultsToReader() const
{
    RunFramed("WriteUserDefaultsToReader", {READER_CAPABILITY_CONFIGURABLE}, [](VelProtocol::ProtocolFacade& facade) {
        return facade.CopyConfiguration(VelProtocol::ConfigurationLocation::Stored1,
                                        VelProtocol::ConfigurationLocation::Stored2, 0, 0);
    });
}

void Reader::ConfigureBaudRate(VelCommon::SerialPortBaudRate /*baudRate*/) const
{
    RunFramed("ConfigureBaudRate", {READER_CAPABILITY_BAUD_RATE},
              [](VelProtocol::ProtocolFacade&) -> ProtocolCommandResult {
                  throw ReaderException(kNotImplemented, kReaderFile, 791, "operator()");
              });
}

void Reader::GetSupportedCardTypes(std::vector<VelCommon::CardType>& cardTypes) const
{
    std::vector<uint16_t> codes;
    RunFramed("GetSupportedCardTypes", {},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetSupportedCards(codes); });
    // The caller's list is cleared after the command, so it survives a read that throws. A code
    // may resolve to several card types, which are appended in the order the reader reported the
    // codes; duplicates are not removed.
    cardTypes.clear();
    for (uint16_t const code : codes) {
        std::vector<VelCommon::CardType> const resolved = VelCommon::CardTypeResolver::ResolveSupportedCardType(code);
        cardTypes.insert(cardTypes.end(), resolved.begin(), resolved.end());
    }
}

void Reader::EnableTransparentMode(bool enable, bool writeConfiguration) const
{
    RunFramed("EnableTransparentMode", {READER_CAPABILITY_TRANSPARENT_MODE}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult const result = facade.EnableTransparentMode(enable);
        // Without writeConfiguration the mode is switched but no store command follows. A failed
        // switch is returned at once, so a mode the reader refused is not followed by a store.
        if (Failed(result) || !writeConfiguration) {
            return result;
        }
        return facade.WriteConfiguration(kWriteLuidToFlash);
    });
}

void Reader::GetTransparentModeStatus(VelProtocol::TransparentModeState& state,
                                      VelProtocol::TransparentModeStatus& status) const
{
    // Both values arrive in one structure and are handed out only after the frame has succeeded,
    // so the caller does not get one of them without the other.
    VelProtocol::TransparentModeStatusInformation information{};
    RunFramed("GetTransparentModeStatus", {READER_CAPABILITY_TRANSPARENT_MODE},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetTransparentModeStatus(information); });
    state = information.State;
    status = information.Status;
}

// ---- Configuration conversion ---------------------------------------------------------------

void Reader::GetReaderConfiguration(uint8_t index, VelCommon::ReaderConfiguration& flat,
                                    VelCommon::ExtendedConfiguration& extended) const
{
    // The blocks are read in the frame and converted to the flat form after it, so flat is
    // untouched when a command throws.
    VelProtocol::ReaderConfiguration blocks{};
    RunFramed("GetReaderConfiguration", {READER_CAPABILITY_CONFIGURABLE}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult result = facade.SetActiveConfiguration(index);
        if (Failed(result)) {
            return result;
        }
        result = facade.GetConfiguration(index, blocks);
        // On a reader without extended configuration the blocks alone are a full success, and
        // extended keeps whatever the caller put into it. Callers that use it regardless must
        // clear it first, as ReadHwgFileFromReader does.
        if (Failed(result) || !ProfileGrants(READER_CAPABILITY_EXTENDED_CONFIGURATION)) {
            return result;
        }
        return facade.GetExtendedConfiguration(extended);
    });
    FillReaderConfigurationFromBlocks(blocks, flat);
}

// Writes one configuration in a fixed order: select it, write the blocks, write the extended part
// where the profile has it, then store. The store comes last so that it covers both parts, and a
// failed command before it leaves this call without a store.
void Reader::SetReaderConfiguration(uint8_t index, VelCommon::ReaderConfiguration const& flat,
                                    VelCommon::ExtendedConfiguration const& extended,
                                    VelCommon::HashData const& hash) const
{
    VelProtocol::ReaderConfiguration blocks = ToReaderConfigurationBlocks(flat);
    // The flat field is a disable flag, so 0 asks for keystroking. That request is tested before
    // any command is sent, which gives a clear message and leaves the reader as it was.
    bool const enablesKeystroking = flat.DisableKeystroking == 0;
    if (enablesKeystroking && !ProfileGrants(READER_CAPABILITY_KEYSTROKING)) {
        throw ReaderException("Cannot enable keystroking on this reader. The reader does not support keystroking "
                              "(READER_CAPABILITY_KEYSTROKING).",
                              kReaderFile, 343, "SetReaderConfiguration");
    }
    FacadeBody const body = [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult result = facade.SetActiveConfiguration(index);
        if (Failed(result)) {
            return result;
        }
        // What the reader supports is the reader's to say, not the host's.
        WriteBlock2CapabilityMembers(MetadataSnapshot(), blocks.Block2);
        result = facade.SetConfiguration(index, blocks);
        if (Failed(result)) {
            return result;
        }
        if (ProfileGrants(READER_CAPABILITY_EXTENDED_CONFIGURATION)) {
            try {
                // An invalid header throws before anything of the extended part is sent. The
                // handler then logs and carries on, so the main blocks written above are still
                // stored. A failed command result is treated differently: it ends the body without
                // a store.
                extended.Header.Validate();
                result = facade.SetExtendedConfiguration(extended, hash);
                if (Failed(result)) {
                    return result;
                }
            } catch (OrvantaException const&) {
                LogWarn(operationsLogger, kReaderChannel, "Extended configuration skipped due to invalid data.");
            }
        }
        return facade.WriteConfiguration(kWriteLuidToFlash);
    };
    // Keystroking becomes a required capability only when the configuration turns it on; readers
    // without it can still be given configurations that leave it off.
    if (enablesKeystroking) {
        RunFramed("SetReaderConfiguration", {READER_CAPABILITY_CONFIGURABLE, READER_CAPABILITY_KEYSTROKING}, body);
    } else {
        RunFramed("SetReaderConfiguration", {READER_CAPABILITY_CONFIGURABLE}, body);
    }
}

void Reader::GetLedConfiguration(uint8_t index, LedConfiguration& led) const
{
    VelProtocol::ReaderConfigurationBlock3 block{};
    RunFramed("GetLedConfiguration", {READER_CAPABILITY_LED_CONFIGURATION}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult const result = facade.SetActiveConfiguration(index);
        return Failed(result) ? result : facade.GetConfigurationBlock3(block);
    });
    led = ToLedConfiguration(block);
}

// Works as read, change, write: block 3 is fetched first so that whatever ApplyLedConfiguration
// does not set goes back with the reader's own value. The two steps are separate frames, and a
// failed read throws before anything is written.
void Reader::SetLedConfiguration(uint8_t index, LedConfiguration const& led) const
{
    VelProtocol::ReaderConfigurationBlock3 block{};
    RunFramed("SetLedConfiguration", {READER_CAPABILITY_LED_CONFIGURATION}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult const result = facade.SetActiveConfiguration(index);
        return Failed(result) ? result : facade.GetConfigurationBlock3(block);
    });
    ApplyLedConfiguration(led, block);
    RunFramed("SetLedConfiguration", {READER_CAPABILITY_LED_CONFIGURATION}, [&](VelProtocol::ProtocolFacade& facade) {
        ProtocolCommandResult const result = facade.SetConfigurationBlock3(index, block);
        return Failed(result) ? result : facade.WriteConfiguration(kWriteLuidToFlash);
    });
}

// ---- Configuration files ------------------------------------------------------------------

void Reader::WriteSmartCardConfigurationToReader(std::string const& path) const
{
    // The comparison is exact, so "card.INI" is refused. It comes before the file is opened and
    // before the reader is touched.
    if (!HasExtension(path, ".ini")) {
        throw ReaderException(fmt::format("File '{}' is not a valid INI file.", path), kReaderFile, 614,
                              "WriteSmartCardConfigurationToReader");
    }
    VelCommon::TimeDelay& delay = _timeDelay ? *_timeDelay : RealTimeDelay();
    RunFramed("WriteSmartCardConfigurationToReader", {READER_CAPABILITY_SMART_CARD},
              [&](VelProtocol::ProtocolFacade& facade) {
                  std::vector<VelCommon::SmartCardConfiguration> const records =
                      VelCommon::SmartCardConfigurationFileParser::ReadConfigurationFromSmartCardIniFile(path);
                  ProtocolCommandResult result = Cleared();
                  // Records are sent in file order, and each is stored before the next is sent; a
                  // failure stops the import but leaves earlier records stored. A file without
                  // records succeeds without a command.
                  for (VelCommon::SmartCardConfiguration const& record : records) {
                      result = facade.SetBlob(record.Header, record.GetData());
                      if (Failed(result)) {
                          return result;
                      }
                      // The reader applies a blob of this type before it can
                      // store anything.
                      if (record.Header.BlobType == 15) {
                          // This wait comes on top of the one after the store. Two records of
                          // which one has type 15 take 3 waits, 1500 ms in all, and the gate stays
                          // held throughout.
                          delay.DelayMilliseconds(500);
                      }
                      result = facade.WriteConfiguration(kWriteLuidToFlash);
                      if (Failed(result)) {
                          return result;
                      }
                      delay.DelayMilliseconds(500);
                  }
                  return result;
              });
}

void Reader::ReadSmartCardConfigurationFromReader(VelCommon::SmartCardConfiguration& configuration) const
{
    // The header is both the request and part of the result. It is copied because SetConfiguration
    // changes the object, and a reference into that object could change along with it.
    VelCommon::BlobHeader const header = configuration.Header;
    std::vector<uint8_t> data;
    RunFramed("ReadSmartCardConfigurationFromReader", {READER_CAPABILITY_SMART_CARD},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetBlob(header, data); });
    // The reader sends whole 4-byte words; only the header's length is the
    // blob's.
    if (data.size() > header.DataLength) {
        data.resize(header.DataLength);
    }
    configuration.SetConfiguration(header, data);
}

void Reader::WriteHwgFileToReader(std::string const& path) const
{
    if (!HasExtension(path, ".hwg+")) {
        throw ReaderException(fmt::format("File '{}' is not a valid HWG file.", path), kReaderFile, 672,
                              "WriteHwgFileToReader");
    }
    std::vector<VelCommon::HwgFileParser::ConfigurationPair> const pairs =
        VelCommon::HwgFileParser::ReadConfigurationFromHwgFile(path);
    auto const count = static_cast<int32_t>(MetadataSnapshot().ConfigurationCount);
    // All configurations must match one to one, as pair i is written to index i. Both sides are
    // widened to a signed type, so a negative count cannot match by wrapping round. Nothing has
    // been written yet when this throws.
    if (static_cast<int64_t>(pairs.size()) != static_cast<int64_t>(count)) {
        throw ReaderException(fmt::format("Number of configurations in HWG file-{} does not match reader's "
                                          "configuration count-{}.",
                                          pairs.size(), count),
                              kReaderFile, 678, "WriteHwgFileToReader");
    }
    // A file of one configuration carries no card type lines: the reader's
    // own card type and priority stay, instead of switching card reading off.
    bool const keepCardType = pairs.size() == 1;
    // One frame spans the whole import: the SetReaderConfiguration calls inside run nested, so no
    // other thread's operation gets the gate between two configurations. A failure part way leaves
    // the configurations before it written.
    RunFramed("WriteHwgFileToReader", {READER_CAPABILITY_CONFIGURABLE}, [&](VelProtocol::ProtocolFacade& facade) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            auto const index = static_cast<uint8_t>(i);
            VelCommon::ReaderConfiguration flat = pairs[i].first;
            // The reader's present configuration is read just before its slot is overwritten,
            // since the values kept below differ from one configuration to the next.
            VelProtocol::ReaderConfiguration current{};
            ProtocolCommandResult const result = facade.GetConfiguration(index, current);
            if (Failed(result)) {
                return result;
            }
            // Settings that belong to the reader, never to a template.
            flat.SetUseFixedLengthFac(current.Block4.UseFixedLengthFac != 0)
                .SetUseFixedLengthId(current.Block4.UseFixedLengthId != 0)
                .SetUseIndividualIdAndFacFixedLengths(current.Block4.UseIndividualIdAndFacFixedLengths != 0)
                .SetCfgRb3(current.Block4.CfgRb3)
                .SetCfgRb4(current.Block4.CfgRb4)
                .SetDisableCardConfiguration(current.Block5.DisableCardConfiguration != 0)
                .SetCarrowindCompatibilityCharacter(current.Block5.CarrowindCompatibilityCharacter)
                .SetCarrowindCharacterCount(current.Block5.CarrowindCharacterCount);
            if (keepCardType) {
                flat.SetCardType(current.Block5.CardType)
                    .SetHighPriorityCardType(current.Block5.SetHighPriorityCardType != 0);
            }
            VelCommon::HashData hash;
            std::memset(&hash, 0, sizeof(hash));
            SetReaderConfiguration(index, flat, pairs[i].second, hash);
        }
        // The nested writes return nothing and report failure by throwing, so arriving here means
        // that all pairs were written.
        return Cleared();
    });
}

void Reader::ReadHwgFileFromReader(std::string const& path, bool writeCrc)
{
    // The facade argument stays unused because the nested GetReaderConfiguration calls obtain it
    // themselves. The outer frame keeps the gate over all reads, and also while the file is
    // written, so the file shows one consistent state.
    RunFramed("ReadHwgFileFromReader", {READER_CAPABILITY_CONFIGURABLE}, [&](VelProtocol::ProtocolFacade&) {
        ReaderMetadataStruct const metadata = MetadataSnapshot();
        auto const count = static_cast<int32_t>(metadata.ConfigurationCount);
        // A negative count would turn into a huge size once cast, so it is raised to 0 and the
        // export then has no configurations.
        size_t const n = static_cast<size_t>(std::max(count, 0));
        std::vector<VelCommon::ReaderConfiguration> flats(n);
        std::vector<VelCommon::ExtendedConfiguration> extendeds(n);
        for (size_t i = 0; i < n; ++i) {
            // Both records are cleared beforehand because GetReaderConfiguration leaves the
            // extended one alone on readers without that capability; the file then gets zeros in
            // its place.
            std::memset(&flats[i], 0, sizeof(flats[i]));
            std::memset(&extendeds[i], 0, sizeof(extendeds[i]));
            GetReaderConfiguration(static_cast<uint8_t>(i), flats[i], extendeds[i]);
        }
        VelCommon::HwgFileWriteOptions options;
        options.DeviceFirmwareVersion = FieldText(metadata.ReaderString4);
        options.LibraryVersion = "Unknown";
        options.WriteCrc = writeCrc;
        VelCommon::HwgFileParser::WriteConfigurationToHwgFile(flats, extendeds, path, options);
        return Cleared();
    });
}

void Reader::ReadBleConfigurationFromReader(VelCommon::BleDataType type, std::string const& path)
{
    std::vector<uint8_t> data;
    RunFramed("ReadBleConfigurationFromReader", {READER_CAPABILITY_BLUETOOTH},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.GetBleBlob(type, data); });
    size_t const expected = ExpectedBleSize(type);
    // Checked before the file is written, so an incomplete read does not leave a file that looks
    // like a valid export.
    if (data.size() != expected) {
        throw ReaderException("Failed to read complete BLE configuration. Expected " + std::to_string(expected) +
                                  " bytes, got " + std::to_string(data.size()) + " bytes.",
                              kReaderFile, 818, "ReadBleConfigurationFromReader");
    }
    VelCommon::ReaderBleConfiguration configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.SetBleDataType(type).SetBleData(data);
    ReaderMetadataStruct const metadata = GetMetadataStruct(false);
    VelCommon::BleHwgFileVersions versions;
    versions.DeviceFirmwareVersion = FieldText(metadata.ReaderString4);
    versions.LibraryVersion = "Unknown";
    VelCommon::BleHwgFileParser::WriteBleConfigurationToBleHwgFile(configuration, path, versions, true);
}

void Reader::WriteBleConfigurationToReader(VelCommon::BleDataType type, std::string const& path) const
{
    VelCommon::ReaderBleConfiguration configuration;
    // A parser failure is rethrown as a ReaderException that keeps its message, so callers meet
    // the reader's own exception type for a bad file.
    try {
        configuration = VelCommon::BleHwgFileParser::ReadBleConfigurationFromBleHwgFile(path);
    } catch (OrvantaException const& e) {
        throw ReaderException("Failed to read BLE configuration file: " + e.GetMessage(), kReaderFile, 850,
                              "WriteBleConfigurationToReader");
    }
    // Type and size are both settled before the reader is contacted. The type comes first because
    // the expected size depends on it: 384 bytes for data, 128 for a key.
    if (configuration.DataType != type) {
        throw ReaderException(std::string("Invalid BLE configuration file: Expected BLE ") + BleTypeName(type) +
                                  " type, got " + BleTypeName(configuration.DataType) + " type.",
                              kReaderFile, 861, "WriteBleConfigurationToReader");
    }
    std::vector<uint8_t> data = configuration.GetBleData();
    size_t const expected = ExpectedBleSize(type);
    if (data.size() != expected) {
        throw ReaderException("Invalid BLE configuration data size. Expected " + std::to_string(expected) +
                                  " bytes, got " + std::to_string(data.size()) + " bytes.",
                              kReaderFile, 873, "WriteBleConfigurationToReader");
    }
    bool const installed = MetadataSnapshot().ModuleInstalled[kRfHidBleModule];
    // The call changes data in place, and the loop merely reports what was changed. The warnings
    // come before the write, so they appear even if the write then fails.
    for (BleByteOverride const& entry : ApplyBleReadOnlyBytes(data, installed)) {
        LogWarn(operationsLogger, kReaderChannel,
                fmt::format("Byte at offset {} was 0x{:02X}, overridden to 0x{:02X} \xE2\x80\x94 this field is "
                            "read-only and managed by the reader's firmware.",
                            entry.Offset, entry.OldValue, entry.NewValue));
    }
    RunFramed("WriteBleConfigurationToReader", {READER_CAPABILITY_BLUETOOTH},
              [&](VelProtocol::ProtocolFacade& facade) { return facade.SetBleBlob(type, data); });
}

// ---- Credential subscriptions ------------------------------------------------------------

uint32_t Reader::OnCredentialPresented(std::function<void(CardData&)> callback,
                                       VelProtocol::GetCardDataSizeParameters size) const
{
    uint32_t const id = _credentialHandler->Subscribe(std::move(callback));
    _credentialHandler->SetCardDataSizeParameters(size);
    // Init starts polling under this same lock, and the subscription was added before taking it,
    // so no order loses the start. If Init goes first, the profile is found here and polling
    // starts now; if this call goes first, Init finds the subscription.
    std::lock_guard<std::mutex> readerLock(_readerMutex);
    if (IsBeingDestroyed()) {
        throw std::runtime_error("AbstractReader instance is being destroyed");
    }
    if (FacadeLocked() == nullptr) {
        throw std::runtime_error("AbstractReader instance has invalid protocol facade");
    }
    bool initialised = true;
    try {
        // Called only for its exception: a reader without a profile throws, which means Init has
        // not run. Subscribing that early is allowed and still returns a usable identifier.
        GetCapabilityProfile();
    } catch (ReaderException const&) {
        // Polling starts with Init.
        initialised = false;
    }
    if (initialised) {
        _credentialHandler->StartIfSubscribed(MakePollFunction(83));
    }
    return id;
}

// Removal and stop are one step in the handler. As two calls, a new subscription could come in
// between, and the stop would then end the polling it relies on.
void Reader::UnsubscribeCredentialCallback(uint32_t id) const { _credentialHandler->UnsubscribeAndStopIfLast(id); }

} // namespace Vel
