#pragma once

#include <cstddef>
#include <cstdint>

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
#include "facade/ProtocolFacade.h"

/// The protocol library's handle-based interface of plain functions over
/// ProtocolFacade. It is internal: nothing here is exported from the shared
/// library, and the library itself calls only DiscoverUsbReaders.
///
/// Every function but creation, destruction and BuildLibraryInfo returns a
/// ProtocolCommandResult: cleared on success. A handle of 0, or one that is
/// not (or no longer) registered, gives HasException and only the Message
/// "Invalid protocol handle". The layer's own argument checks name the file
/// "external/velProtocol/src/ProtocolFacadeExports". Pointers to records
/// that an operation reads or writes must not be null (a null one is refused
/// with "InvalidArgument" and "<name> pointer cannot be null"); a forwarder
/// copies results out only on success. The two std::runtime_error frame
/// failures of a facade operation (facade being destroyed, no protocol or
/// transport) pass through unchanged.
///
/// A facade in use by one of these calls stays alive until the call returns,
/// even when another thread destroys its handle meanwhile; such a call fails
/// with "ProtocolFacade instance is being destroyed".
namespace VelProtocol::FacadeExports {

// ---- Creation, destruction, library information ------------------------------------

/// ProtocolFacade::CreateInstance unchanged: hand in a cleared record (it may
/// be null). A null definition gives 0 and, with a record, "InvalidArgument".
ProtocolHandle CreateProtocolInstance(VelCommon::ReaderDefinition const* definition, int retryCount,
                                      ProtocolCommandResult* result);
void DestroyProtocolInstance(ProtocolHandle handle);
/// The protocol library's information record. Cannot fail.
LibraryInfo BuildLibraryInfo();

// ---- Forwarders: one per facade instance operation ---------------------------------

ProtocolCommandResult GetDeviceId(ProtocolHandle handle, VelCommon::DeviceId* deviceId);
ProtocolCommandResult Beep(ProtocolHandle handle, uint8_t count, BEEP_DURATION duration);
ProtocolCommandResult GetActiveConfiguration(ProtocolHandle handle, ActiveConfigurationInformation* information);
ProtocolCommandResult SetActiveConfiguration(ProtocolHandle handle, uint8_t configurationNumber);
ProtocolCommandResult GetConfiguration(ProtocolHandle handle, uint8_t configurationNumber,
                                       ReaderConfiguration* configuration);
ProtocolCommandResult GetConfigurationBlock1(ProtocolHandle handle, ReaderConfigurationBlock1* block);
ProtocolCommandResult GetConfigurationBlock2(ProtocolHandle handle, ReaderConfigurationBlock2* block);
ProtocolCommandResult GetConfigurationBlock3(ProtocolHandle handle, ReaderConfigurationBlock3* block);
ProtocolCommandResult GetConfigurationBlock4(ProtocolHandle handle, ReaderConfigurationBlock4* block);
ProtocolCommandResult GetConfigurationBlock5(ProtocolHandle handle, ReaderConfigurationBlock5* block);
ProtocolCommandResult SetConfiguration(ProtocolHandle handle, uint8_t configurationNumber,
                                       ReaderConfiguration const* configuration);
ProtocolCommandResult SetConfigurationBlock1(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock1 const* block);
ProtocolCommandResult SetConfigurationBlock2(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock2 const* block);
ProtocolCommandResult SetConfigurationBlock3(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock3 const* block);
ProtocolCommandResult SetConfigurationBlock4(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock4 const* block);
ProtocolCommandResult SetConfigurationBlock5(ProtocolHandle handle, uint8_t configurationNumber,
                                             ReaderConfigurationBlock5 const* block);
ProtocolCommandResult GetControlFirmwareVersion(ProtocolHandle handle, MicrocontrollerFirmwareVersion* version,
                                                FirmwareVersionModuleType moduleType);
ProtocolCommandResult GetRadioFirmwareVersion(ProtocolHandle handle, MicrocontrollerFirmwareVersion* version,
                                              FirmwareVersionModuleType moduleType);
ProtocolCommandResult GetBluetoothFirmwareVersion(ProtocolHandle handle, BluetoothFirmwareVersion* version,
                                                  FirmwareVersionModuleType moduleType);
ProtocolCommandResult GetNxpAvxSamFirmwareVersion(ProtocolHandle handle, NxpSamFirmwareVersion* version);
ProtocolCommandResult GetHidSeSamFirmwareVersion(ProtocolHandle handle, HidSeSamFirmwareVersion* version);
ProtocolCommandResult GetFelicaSamFirmwareVersion(ProtocolHandle handle, FelicaSamFirmwareVersion* version);
ProtocolCommandResult LoadStoredDefaults(ProtocolHandle handle);
ProtocolCommandResult EnableBootloaderMode(ProtocolHandle handle, BootloaderModule module);
ProtocolCommandResult UpgradeFirmware(ProtocolHandle handle, char const* firmwareFileName);
ProtocolCommandResult WriteConfiguration(ProtocolHandle handle, uint8_t writeLuidToFlash);
/// Text reads: the facade's text copy rule (a null buffer fits nothing).
ProtocolCommandResult GetESN(ProtocolHandle handle, char* buffer, size_t bufferSize);
ProtocolCommandResult GetPartNumber(ProtocolHandle handle, char* buffer, size_t bufferSize);
ProtocolCommandResult GetInstalledHardware(ProtocolHandle handle, InstalledHardwareInformation* information);
ProtocolCommandResult GetString(ProtocolHandle handle, char* buffer, size_t bufferSize, GetStringIndex index);
ProtocolCommandResult GetSystemUptime(ProtocolHandle handle, uint32_t* uptime);
ProtocolCommandResult GetQueuedId(ProtocolHandle handle, QueuedIdFlagParameters flags,
                                  QueuedIdInformation* information);
ProtocolCommandResult GetLuid(ProtocolHandle handle, LuidResponseInformation* luid);
ProtocolCommandResult SetLuid(ProtocolHandle handle, uint16_t luid);
/// The facade's card buffer rule (a null buffer fits nothing).
ProtocolCommandResult GetCardData(ProtocolHandle handle, GetCardDataSizeParameters size, uint8_t* buffer,
                                  size_t bufferSize);
ProtocolCommandResult GetCardBitCount(ProtocolHandle handle, uint8_t* bitCount);
ProtocolCommandResult GetCardReadPayload(ProtocolHandle handle, GetCardDataSizeParameters size,
                                         CardReadPayload* payload);
ProtocolCommandResult GetBeeperVolume(ProtocolHandle handle, BeepVolume* volume);
ProtocolCommandResult SetBeeperVolume(ProtocolHandle handle, BeepVolume volume);
ProtocolCommandResult GetCardAnalyzerStatus(ProtocolHandle handle, CardAnalyzerStatus* status);
ProtocolCommandResult SetCardAnalyzerControl(ProtocolHandle handle, CardAnalyzerControlParameter parameter);
ProtocolCommandResult GetMifareWriterStatus(ProtocolHandle handle, MifareWriterStatus* status);
ProtocolCommandResult MifareWriterCreateAid(ProtocolHandle handle, MifareWriterAidInformation const* information);
ProtocolCommandResult MifareWriterFormatCard(ProtocolHandle handle);
ProtocolCommandResult MifareWriterChangeKey(ProtocolHandle handle, MifareWriterKeyInformation const* information);
ProtocolCommandResult MifareWriterCreateFile(ProtocolHandle handle, MifareWriterFileInformation const* information);
/// state is in and out.
ProtocolCommandResult ConfigureModuleState(ProtocolHandle handle, ReaderModuleAction action, ReaderModuleId moduleId,
                                           ReaderModuleState* state);
ProtocolCommandResult GetExtendedConfiguration(ProtocolHandle handle, VelCommon::ExtendedConfiguration* configuration);
ProtocolCommandResult SetExtendedConfiguration(ProtocolHandle handle,
                                               VelCommon::ExtendedConfiguration const* configuration,
                                               VelCommon::HashData const* hashData);
ProtocolCommandResult GetBaudRate(ProtocolHandle handle, SerialReaderBaudRate* baudRate);
ProtocolCommandResult SetBaudRate(ProtocolHandle handle, SerialReaderBaudRate baudRate);
ProtocolCommandResult GetBleConfiguration(ProtocolHandle handle, BleConfiguration* configuration);
ProtocolCommandResult SetBleConfiguration(ProtocolHandle handle, BleConfiguration const* configuration);
ProtocolCommandResult CopyConfiguration(ProtocolHandle handle, ConfigurationLocation source,
                                        ConfigurationLocation destination, uint8_t third, uint8_t fourth);
ProtocolCommandResult GetTransparentModeStatus(ProtocolHandle handle, TransparentModeStatusInformation* status);
ProtocolCommandResult EnableTransparentMode(ProtocolHandle handle, bool enable);

// ---- Forwarders with caller buffers ---------------------------------------------------
// The layer is told no capacity: each array must have room for the largest
// result the operation can give.

/// On success *count receives the number of codes and codes the codes, in the reader's order.
ProtocolCommandResult GetSupportedCards(ProtocolHandle handle, uint16_t* codes, uint32_t* count);
/// On success the records are copied to buffer back to back.
ProtocolCommandResult GetCardAnalyzerData(ProtocolHandle handle, void* buffer, uint8_t cardCount);
/// On success the blob's bytes are copied to buffer.
ProtocolCommandResult GetBlob(ProtocolHandle handle, VelCommon::BlobHeader const* header, void* buffer);
/// The operation is given a copy of the size bytes (data may be null when size is 0).
ProtocolCommandResult SetBlob(ProtocolHandle handle, VelCommon::BlobHeader const* header, void const* data,
                              size_t size);
/// On success the bytes read are copied to buffer.
ProtocolCommandResult GetBleBlob(ProtocolHandle handle, uint8_t bleDataType, void* buffer);
/// The operation is given a copy of the size bytes (data may be null when size is 0).
ProtocolCommandResult SetBleBlob(ProtocolHandle handle, uint8_t bleDataType, void const* data, size_t size);

// ---- Raw exchange and discovery --------------------------------------------------------

/// Sends size bytes with the report type. A null data pointer is refused
/// before the handle is looked at.
ProtocolCommandResult Transmit(ProtocolHandle handle, uint8_t const* data, size_t size, uint8_t reportType);
/// Reads up to capacity bytes (at most 65535, the payload's limit) into
/// buffer; more bytes than capacity is a "BufferOverflow" and copies nothing.
/// A null buffer pointer is refused before the handle is looked at.
ProtocolCommandResult Receive(ProtocolHandle handle, uint8_t* buffer, size_t capacity, uint8_t reportType);
/// Two calls. With readers null: discovers the attached readers, keeps them
/// in the process-wide cache and stores their number in *readerCount. With
/// readers set: copies the cached definitions when *readerCount equals their
/// number, else fails ("InvalidArgument") and copies nothing; the cache is
/// unchanged. Discovery calls of all threads run one after the other.
ProtocolCommandResult DiscoverUsbReaders(VelCommon::ReaderDefinition* readers, size_t* readerCount);

} // namespace VelProtocol::FacadeExports
