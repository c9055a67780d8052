#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AbstractReader.h"
#include "BleDataType.h"
#include "CardData.h"
#include "CardType.h"
#include "CheckpointType.h"
#include "ExtendedConfiguration.h"
#include "HashData.h"
#include "LedConfiguration.h"
#include "ProtocolTypes.h"
#include "ReaderConfigurationStruct.h"
#include "ReaderDefinition.h"
#include "SmartCardConfiguration.h"
#include "VelmoraExport.h"

namespace VelCommon {
class TimeDelay;
}

namespace Vel {

/// The concrete reader that the registry holds: Init builds its capability
/// profile, and its operations run through the capability-checked frame of
/// AbstractReader. Thread safety as described there.
class VEL_API Reader : public AbstractReader {
public:
    Reader(void* facade, void* facadeHandle);
    ~Reader() override;

    /// Gathers the metadata, then makes a new default capability profile (in
    /// place of any earlier one) and starts credential polling when there are
    /// subscribers.
    void Init() override;

    /// Reads the presented card: on success the 32 card bytes replace the
    /// first 32 bytes of the record (a shorter byte list is enlarged to 32
    /// first) and the bit count is set; on failure the record is unchanged.
    void GetCardData(CardData& card, VelProtocol::GetCardDataSizeParameters size) const;

    // ---- Reader operations ------------------------------------------------------------
    //
    // Each runs in the capability-checked frame: ReaderException before Init,
    // for a capability the reader lacks (nothing sent) and, carrying the
    // facade's record, for a failed facade operation. Operations of several
    // facade steps stop at the first failure; the steps before it have
    // reached the reader, and nothing is rolled back. Every setting written is
    // followed by a configuration write that also stores the LUID.

    void Beep(uint8_t count, VelProtocol::BEEP_DURATION duration) const;
    void GetBeeperVolume(VelProtocol::BeepVolume& volume) const;
    void SetBeeperVolume(VelProtocol::BeepVolume volume) const;
    /// Not implemented by the reader layer; refused unless the reader has a
    /// card analyzer, and then reported as not implemented.
    void AnalyzeCard(void (**callback)()) const;
    void GetLuid(VelProtocol::LuidResponseInformation& luid) const;
    void SetLuid(uint16_t luid) const;
    /// `state` receives the module's state as the reader reports it.
    void GetModuleState(VelProtocol::ReaderModuleId module, VelProtocol::ReaderModuleState& state) const;
    void SetModuleState(VelProtocol::ReaderModuleId module, VelProtocol::ReaderModuleState state) const;
    void GetQueuedCardData(VelProtocol::QueuedIdFlagParameters flags, VelProtocol::QueuedIdInformation& information) const;
    /// Switches keystroking on or off in every configuration the metadata
    /// counts, one configuration after the other.
    void EnableKeystroking(bool enable) const;
    void ResetReaderConfiguration(CheckpointType checkpoint) const;
    /// Copies the stored user defaults (location 1) to location 2.
    void WriteUserDefaultsToReader() const;
    /// Not implemented by the reader layer: always refused.
    void ConfigureBaudRate(VelCommon::SerialPortBaudRate baudRate) const;
    /// On success the vector holds every card type the reader's codes name,
    /// in the reader's order.
    void GetSupportedCardTypes(std::vector<VelCommon::CardType>& cardTypes) const;
    void EnableTransparentMode(bool enable, bool writeConfiguration) const;
    void GetTransparentModeStatus(VelProtocol::TransparentModeState& state,
                                  VelProtocol::TransparentModeStatus& status) const;

    // ---- Configuration conversion ------------------------------------------------------

    /// Reads configuration `index` into the flat record (which the caller
    /// passes cleared: characters are added to those it holds) and, when the
    /// reader has the extended configuration, the extended record.
    void GetReaderConfiguration(uint8_t index, VelCommon::ReaderConfiguration& flat,
                                VelCommon::ExtendedConfiguration& extended) const;
    /// Writes configuration `index`. The block 2 capability members come from
    /// the metadata, never from the flat record; an extended configuration
    /// with an invalid header is skipped with a warning. Enabling keystroking
    /// on a reader without it is refused before anything is logged or sent.
    void SetReaderConfiguration(uint8_t index, VelCommon::ReaderConfiguration const& flat,
                                VelCommon::ExtendedConfiguration const& extended,
                                VelCommon::HashData const& hash) const;
    void GetLedConfiguration(uint8_t index, LedConfiguration& led) const;
    void SetLedConfiguration(uint8_t index, LedConfiguration const& led) const;

    // ---- Configuration files -------------------------------------------------------------

    /// Imports a smart-card INI file (path ending in ".ini"), blob by blob.
    void WriteSmartCardConfigurationToReader(std::string const& path) const;
    /// Reads the blob the record's header names into the record.
    void ReadSmartCardConfigurationFromReader(VelCommon::SmartCardConfiguration& configuration) const;
    /// Imports an HWG file (path ending in ".hwg+") holding one configuration
    /// per reader configuration.
    void WriteHwgFileToReader(std::string const& path) const;
    /// Exports every configuration to an HWG file, written only after all
    /// were read.
    void ReadHwgFileFromReader(std::string const& path, bool writeCrc);
    /// Exports one BLE section to a BLE-HWG file, written only after it was read.
    void ReadBleConfigurationFromReader(VelCommon::BleDataType type, std::string const& path);
    /// Imports one BLE section from a BLE-HWG file; the bytes the reader's
    /// firmware manages are forced to its values first, each with a warning.
    void WriteBleConfigurationToReader(VelCommon::BleDataType type, std::string const& path) const;

    // ---- Credential subscriptions --------------------------------------------------------

    /// Subscribes the callback and returns its identifier; the size parameter
    /// applies to every later poll read. Polling starts now when the reader is
    /// initialised, else with Init. Throws std::runtime_error when the reader
    /// is being destroyed or has no facade; the subscription stays.
    uint32_t OnCredentialPresented(std::function<void(CardData&)> callback,
                                   VelProtocol::GetCardDataSizeParameters size) const;
    /// Removes the subscription and stops polling after the last one.
    void UnsubscribeCredentialCallback(uint32_t id) const;

protected:
    /// Replaces the waits of the smart-card import (tests record them); null
    /// restores real waiting. Not for use while an operation runs.
    void SetTimeDelay(std::shared_ptr<VelCommon::TimeDelay> delay);

    /// The credential handler's poll function: refuses while the reader is
    /// being destroyed, else reads the card with the handler's current size
    /// parameter. The line tells the two installers apart in the report.
    std::function<void(CardData&)> MakePollFunction(int line) const;

private:
    using FacadeBody = std::function<ProtocolCommandResult(VelProtocol::ProtocolFacade&)>;

    /// The capability-checked frame, also from inside another operation's
    /// body on this thread (the HWG files run whole configuration operations
    /// inside their own frame): there the gate is already held and only the
    /// frame's steps run again.
    VEL_HIDDEN void RunFramed(char const* operationName, std::initializer_list<ReaderCapability> required,
                   FacadeBody const& body) const;
    /// Whether the profile grants the capability, inside a frame or outside;
    /// the missing-profile ReaderException when there is none. Logs nothing.
    bool ProfileGrants(ReaderCapability capability) const;

    std::shared_ptr<VelCommon::TimeDelay> _timeDelay;
};

} // namespace Vel
