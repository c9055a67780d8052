#ifndef VELMORA_H
#define VELMORA_H

/* The C interface of the Velmora library.
 *
 * Every function but Vel_BuildLibraryInfo takes a caller-supplied VelResult
 * first and reports its outcome there: HasException is 0 on success and 1 on
 * failure, with the failure's message, kind, source file, line and function
 * in block A and, when a reader operation failed at the protocol level, the
 * protocol failure behind it in block B. Block B is written only in that case
 * (read it only when block A reports a failure). The record pointer itself is
 * never checked. No function lets an exception escape.
 *
 * The caller owns every record and buffer it passes; the library writes to
 * them only during the call and keeps no pointer to them afterwards. Output
 * records are written only when the call succeeded, unless a function says
 * otherwise. Pointers that a function does not name as checked must be valid.
 *
 * Threads: any function may be called from any thread, several at once, each
 * with its own VelResult. Calls on one reader run one after the other inside
 * the library (a call waits for the one before it, and for the reader's own
 * credential poll read). A handle must not be closed while another thread is
 * inside a call on it, nor from inside that reader's credential callback.
 *
 * The records are packed and use the host's byte order. The header compiles
 * as C99 and as C++. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "LedConfiguration.h"
#include "LibraryInfo.h"
#include "ReaderMetadataStruct.h"
#include "VelResult.h"

#if defined(_WIN32)
#define VEL_C_API
#else
#define VEL_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define VEL_C_NOEXCEPT noexcept
#define VEL_C_ASSERT(condition, name) static_assert(condition, #name)
#else
#define VEL_C_NOEXCEPT
/* C99 has no static assertion: a negative array size stops the build. */
#define VEL_C_ASSERT(condition, name) typedef char vel_c_assert_##name[(condition) ? 1 : -1]
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Values ------------------------------------------------------------- */

/* A reader handle as VelReader_Open returns it; null is never a valid one. */
typedef void* ReaderHandle;

/* Protocol types of VelReaderDefinition.ProtocolType. */
#define VEL_PROTOCOL_FEATURE_REPORT 1
#define VEL_PROTOCOL_KLY36 2
#define VEL_PROTOCOL_SERIAL_BINARY 3

/* Serial settings (VelSerialPortSettings). */
#define VEL_SERIAL_PARITY_NONE 0
#define VEL_SERIAL_FLOW_CONTROL_NONE 0
#define VEL_SERIAL_DATA_BITS_EIGHT 4
#define VEL_SERIAL_STOP_BITS_ONE 1

/* Card read size parameter of VelReader_GetCardData and
 * VelReader_OnCredentialPresented. */
#define VEL_CARD_DATA_SIZE_1 1
#define VEL_CARD_DATA_SIZE_2 2

/* Card data that VelReader_GetCardData delivers: its buffer needs this many
 * bytes. */
#define VEL_CARD_DATA_BYTES 32

/* Beep durations of VelReader_Beep. */
#define VEL_BEEP_SHORT 0
#define VEL_BEEP_LONG 1

/* Checkpoint types of VelReader_ResetReaderConfiguration. */
#define VEL_CHECKPOINT_FACTORY_DEFAULTS 1
#define VEL_CHECKPOINT_USER_DEFAULTS 2

/* Data types of the BLE configuration import and export. */
#define VEL_BLE_DATA 1
#define VEL_BLE_KEY 2
#define VEL_BLE_UNENCRYPTED_KEY 3

/* ---- Records ------------------------------------------------------------ */

#pragma pack(push, 1)

/* Which reader to open: USB identity, protocol and serial settings. */
typedef struct VelDeviceId {
    uint16_t VendorId;
    uint16_t ProductId;
    char UsbPath[512];      /* USB bus path, or empty */
    char SerialNumber[256]; /* USB serial number, or empty */
} VelDeviceId;

typedef struct VelSerialPortSettings {
    uint32_t BaudRate; /* 9600, 14400, 19200, 32400, 57600, 115200, 230400, 576000, 921600 */
    uint8_t Parity;
    uint8_t FlowControl;
    char PortName[256]; /* serial device path */
    int32_t ByteSize;
    uint8_t DataBits;
    uint8_t StopBits;
} VelSerialPortSettings;

typedef struct VelReaderDefinition {
    VelDeviceId DeviceId;
    uint8_t ProtocolType; /* VEL_PROTOCOL_... */
    VelSerialPortSettings SerialPortSettings;
} VelReaderDefinition;

/* The flat reader configuration of one configuration slot (71 bytes). Flags
 * are 0 or 1. Up to three leading and trailing characters in all sit in
 * LeadingTrailingCharacter0..2, the leading ones first. */
typedef struct VelReaderConfiguration {
    uint8_t FacDigitCount;
    uint8_t IdDigitCount;
    uint8_t TotalStripLeadingParityCount;
    uint8_t TotalStripTrailingParityCount;
    uint8_t IdBitCount;
    uint8_t ExpectedBitCount;
    uint8_t IdAndFacDelimiter;
    uint8_t TerminationCharacter;
    uint8_t UseFixedLengthForFacAndId;
    uint8_t EnforceExpectedBitCount;
    uint8_t StripFacFromId;
    uint8_t SendFacAfterStripping;
    uint8_t UseIdAndFacDelimiter;
    uint8_t DisableKeystrokeTerminationCharacter;
    uint8_t EnableContinuousRead;
    uint8_t DisableKeystroking;
    uint16_t LegacyBitStreamTimeOutMs;
    uint16_t DataHoldTimeMs;
    uint16_t LockOutTimeMs;
    uint16_t KeyPressTimeMs;
    uint16_t KeyReleaseTimeMs;
    uint8_t EnableIdExtendedPrecision;
    uint8_t UseLowercaseHex;
    uint8_t EnableProxProEmulation;
    uint8_t EnableHexadecimalId;
    uint8_t EnableHexadecimalFac;
    uint8_t UseIndividualIdAndFacNumberFormats;
    uint8_t UseNumericKeypad;
    uint8_t ReaderSupportsReverseAllBytes;
    uint8_t ReaderSupportsAsciiExtended;
    uint8_t ReaderSupportsExtendedMode;
    uint8_t EnableTalvernMode;
    uint8_t EnableRedLed;
    uint8_t EnableGreenLed;
    uint8_t EnableOemRelay;
    uint8_t EnableOemBeeper;
    uint8_t UsbBootDevice;
    uint8_t UseLeadingCharacters;
    uint8_t EnabledSoftwareControlledLed;
    uint8_t UseHexadecimalForBothFacAndId;
    uint8_t InvertWiegandBits;
    uint8_t EnableBeepOnCardRead;
    uint8_t ReverseWiegandBits;
    uint8_t ReverseWiegandBytes;
    uint8_t UseDataInvert;
    uint8_t CardGoneCharacter1;
    uint8_t CardGoneCharacter2;
    uint8_t LeadingCharacterCount;
    uint8_t TrailingCharacterCount;
    uint8_t LeadingTrailingCharacter0;
    uint8_t LeadingTrailingCharacter1;
    uint8_t LeadingTrailingCharacter2;
    uint8_t UseIndividualIdAndFacFixedLengths;
    uint8_t UseFixedLengthFac;
    uint8_t UseFixedLengthId;
    uint8_t CfgRb3;
    uint8_t CfgRb4;
    uint8_t EnableFacExtendedPrecision;
    uint8_t AzertyKeyboardShift;
    uint8_t EnableExtendedMode;
    uint8_t DisableCardConfiguration;
    uint16_t CardType;
    uint8_t HighPriorityCardType;
    uint8_t CarrowindCompatibilityCharacter;
    uint8_t CarrowindCharacterCount;
} VelReaderConfiguration;

/* The extended field and separator output configuration (2428 bytes). */
typedef struct VelFieldSeparatorDataHeader {
    uint8_t Version;
    uint8_t HeaderSize;
    uint8_t FieldEntrySize;
    uint8_t FieldEntryCount;
    uint8_t SeparatorEntrySize;
    uint8_t SeparatorEntryCount;
    uint8_t MaxStorageSize;
} VelFieldSeparatorDataHeader;

typedef struct VelFieldEntry {
    uint8_t FieldValid;
    uint8_t ConversionType;
    uint8_t FixedFieldOutputLength;
    uint8_t ReverseBits;
    uint8_t ReverseBytes;
    uint8_t FiveBMS;
    uint8_t InvertBits;
    uint8_t ReverseAllBytes;
    uint8_t UseHash;
    uint8_t LowBitFlag;
    uint8_t StartingBitPosition;
    uint8_t BitCountOfField;
} VelFieldEntry;

typedef struct VelSeparatorCharacter {
    uint8_t USBKeyScanCode;
    uint8_t SecondByte;
} VelSeparatorCharacter;

typedef struct VelSeparatorEntry {
    uint8_t SeparatorValid;
    uint8_t CharacterSize;
    uint8_t VirtualCharacterCount;
    uint8_t ByteOffset;
    VelSeparatorCharacter characters[31];
} VelSeparatorEntry;

typedef struct VelApplicationData {
    uint8_t FieldDefinitionType;
    uint8_t EnhanceSecurityFlag;
    uint8_t MaxBitCount;
} VelApplicationData;

typedef struct VelExtendedConfiguration {
    VelFieldSeparatorDataHeader Header;
    VelFieldEntry FieldEntries[31];
    VelSeparatorEntry SeparatorEntries[31];
    VelApplicationData AppData;
} VelExtendedConfiguration;

/* Hash data written with a reader configuration (33 bytes). */
typedef struct VelHashData {
    uint8_t FirstHashPart[16];
    uint8_t SecondHashPart[16];
    uint8_t EnhanceSecurityFirmwareState;
} VelHashData;

/* A smart-card configuration blob: its header and up to 1016 data bytes. */
typedef struct VelBlobHeader {
    uint8_t BlobType;
    uint8_t HeaderByte1;
    uint16_t DataLength;
    uint8_t HeaderByte4;
} VelBlobHeader;

typedef struct VelSmartCardConfiguration {
    VelBlobHeader Header;
    uint8_t Data[1016];
} VelSmartCardConfiguration;

/* The reader's LUID as read. */
typedef struct VelLuidResponseInformation {
    uint8_t Luid[8];
} VelLuidResponseInformation;

/* One card type the reader supports. */
typedef struct VelCardTypeStruct {
    uint16_t code;
    char name[128];
    char enumName[64];
    uint8_t securityClass;
    uint8_t technology;
} VelCardTypeStruct;

typedef struct SupportedCardTypesStruct {
    uint32_t count; /* entries used, at most 256 */
    VelCardTypeStruct cardTypes[256];
} SupportedCardTypesStruct;

#pragma pack(pop)

VEL_C_ASSERT(sizeof(VelDeviceId) == 772, device_id_size);
VEL_C_ASSERT(sizeof(VelSerialPortSettings) == 268, serial_port_settings_size);
VEL_C_ASSERT(sizeof(VelReaderDefinition) == 1041, reader_definition_size);
VEL_C_ASSERT(offsetof(VelReaderDefinition, SerialPortSettings) == 773, reader_definition_settings);
VEL_C_ASSERT(sizeof(VelReaderConfiguration) == 71, reader_configuration_size);
VEL_C_ASSERT(offsetof(VelReaderConfiguration, LeadingTrailingCharacter0) == 54, reader_configuration_characters);
VEL_C_ASSERT(offsetof(VelReaderConfiguration, CardType) == 66, reader_configuration_card_type);
VEL_C_ASSERT(sizeof(VelExtendedConfiguration) == 2428, extended_configuration_size);
VEL_C_ASSERT(offsetof(VelExtendedConfiguration, SeparatorEntries) == 379, extended_configuration_separators);
VEL_C_ASSERT(sizeof(VelHashData) == 33, hash_data_size);
VEL_C_ASSERT(sizeof(VelSmartCardConfiguration) == 1021, smart_card_configuration_size);
VEL_C_ASSERT(sizeof(VelLuidResponseInformation) == 8, luid_size);
VEL_C_ASSERT(sizeof(VelCardTypeStruct) == 196, card_type_size);
VEL_C_ASSERT(sizeof(SupportedCardTypesStruct) == 50180, supported_card_types_size);

#ifdef __cplusplus
typedef Vel::LedConfiguration VelLedConfiguration;
#else
typedef LedConfiguration VelLedConfiguration;
#endif

/* Called with each newly presented card: the card bytes (32 of them, zero
 * where the card has none; valid only during the call) and the number of
 * valid bits. It runs on the reader's own dispatch thread, never on the
 * thread that subscribed it, one card after the other in the order read. It
 * may call the library, but must not close its own reader and should return
 * soon: later cards wait for it. */
typedef void (*VelCredentialCallback)(uint8_t const* cardData, uint32_t bitCount);

/* ---- Opening and closing ------------------------------------------------ */

/* Opens the reader the definition names and returns its handle, or null on
 * failure. A USB reader gets up to retryCount open attempts, 500 ms apart (0
 * fails at once); a serial reader opens its port once. The handle stays valid
 * until Vel_Close. Opens of all threads run one after the other. */
VEL_C_API ReaderHandle VelReader_Open(VelResult* result, VelReaderDefinition const* definition,
                                      int retryCount) VEL_C_NOEXCEPT;

/* Closes the reader: stops its credential callbacks (waiting for one that is
 * running), closes the device and invalidates the handle. A handle that is
 * not open (already closed) succeeds. Must not be called while another thread
 * is inside a call on the same handle, nor from that reader's callback. */
VEL_C_API void Vel_Close(VelResult* result, ReaderHandle handle) VEL_C_NOEXCEPT;

/* ---- Initialisation and metadata ---------------------------------------- */

/* Reads the reader's metadata and builds its capability profile. Every
 * operation below but the metadata ones, credential subscriptions, discovery
 * and the library information fails until Init has succeeded. Credential
 * callbacks subscribed earlier start receiving cards afterwards. */
VEL_C_API void Vel_Init(VelResult* result, ReaderHandle handle) VEL_C_NOEXCEPT;

/* Reads the reader's metadata again. */
VEL_C_API void Vel_RefreshMetadata(VelResult* result, ReaderHandle handle) VEL_C_NOEXCEPT;

/* Copies the reader's metadata (5751 bytes) to outStruct, which is checked;
 * reads it first when forceRefresh is true or nothing was read yet. */
VEL_C_API void Vel_GetMetadataStruct(VelResult* result, ReaderHandle handle, ReaderMetadataStruct* outStruct,
                                     bool forceRefresh) VEL_C_NOEXCEPT;

/* ---- Cards -------------------------------------------------------------- */

/* Reads the card that is presented now. cardDataOut (checked) must hold at
 * least VEL_CARD_DATA_BYTES bytes: a smaller outSize is refused before the
 * reader is read, so no card is lost. On success all outSize bytes are
 * written (the card bytes, then zeros) and the bit count (0 when no card is
 * presented) is stored through bitCount. sizeParameter is
 * VEL_CARD_DATA_SIZE_1 or _2. */
VEL_C_API void VelReader_GetCardData(VelResult* result, ReaderHandle handle, uint8_t* cardDataOut, size_t outSize,
                                     uint32_t* bitCount, uint8_t sizeParameter) VEL_C_NOEXCEPT;

/* Subscribes callback (checked) to the cards presented to this reader and
 * returns the subscription's identifier (never 0), or 0 on failure. Polling
 * starts once the reader is initialised; it reads the card every 200 ms and
 * delivers each card that differs from the one before. sizeParameter applies
 * to every later poll read of this reader. */
VEL_C_API uint32_t VelReader_OnCredentialPresented(VelResult* result, ReaderHandle handle,
                                                   VelCredentialCallback callback,
                                                   uint8_t sizeParameter) VEL_C_NOEXCEPT;

/* Removes a subscription; removing the last one stops polling and waits for
 * a callback that is running, so it must not be called from the callback. */
VEL_C_API void VelReader_UnsubscribeCredentialCallback(VelResult* result, ReaderHandle handle,
                                                       uint32_t subscriptionId) VEL_C_NOEXCEPT;

/* Fills outResult (checked) with the card types the reader supports. The
 * record is zeroed first, so after a failure it reads all zero. At most 256
 * card types are stored. */
VEL_C_API void VelReader_GetSupportedCardTypes(VelResult* result, ReaderHandle handle,
                                               SupportedCardTypesStruct* outResult) VEL_C_NOEXCEPT;

/* ---- Beeper ------------------------------------------------------------- */

/* Sounds the beeper count times; duration is VEL_BEEP_SHORT or _LONG. */
VEL_C_API void VelReader_Beep(VelResult* result, ReaderHandle handle, uint8_t count, uint8_t duration) VEL_C_NOEXCEPT;
/* Reads the beeper volume (0 to 3) into *volume. */
VEL_C_API void VelReader_GetBeeperVolume(VelResult* result, ReaderHandle handle, uint8_t* volume) VEL_C_NOEXCEPT;
/* Sets the beeper volume (0 to 3). */
VEL_C_API void VelReader_SetBeeperVolume(VelResult* result, ReaderHandle handle, uint8_t volume) VEL_C_NOEXCEPT;

/* ---- Configuration ------------------------------------------------------ */

/* Reads configuration configurationIndex into config and extended. */
VEL_C_API void VelReader_GetReaderConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                                VelReaderConfiguration* config,
                                                VelExtendedConfiguration* extended) VEL_C_NOEXCEPT;

/* Writes configuration configurationIndex. config is checked field by field
 * before anything is sent (the first value out of range fails the call);
 * LeadingCharacterCount + TrailingCharacterCount above 17 is refused. hash may
 * be null (all-zero hash data). */
VEL_C_API void VelReader_SetReaderConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                                VelReaderConfiguration const* config,
                                                VelExtendedConfiguration const* extended,
                                                VelHashData const* hash) VEL_C_NOEXCEPT;

/* Reads the LED configuration of configurationIndex into led. */
VEL_C_API void VelReader_GetLedConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                             VelLedConfiguration* led) VEL_C_NOEXCEPT;
/* Writes the LED configuration of configurationIndex. */
VEL_C_API void VelReader_SetLedConfiguration(VelResult* result, ReaderHandle handle, uint8_t configurationIndex,
                                             VelLedConfiguration const* led) VEL_C_NOEXCEPT;

/* Turns keystroking on or off in every configuration of the reader. */
VEL_C_API void VelReader_EnableKeystroking(VelResult* result, ReaderHandle handle, bool enable) VEL_C_NOEXCEPT;

/* Copies the active configuration to the reader's user defaults. */
VEL_C_API void VelReader_WriteUserDefaultsToReader(VelResult* result, ReaderHandle handle) VEL_C_NOEXCEPT;

/* Restores a checkpoint: VEL_CHECKPOINT_FACTORY_DEFAULTS or _USER_DEFAULTS;
 * any other value is refused before anything is sent. */
VEL_C_API void VelReader_ResetReaderConfiguration(VelResult* result, ReaderHandle handle,
                                                  uint8_t checkpointType) VEL_C_NOEXCEPT;

/* Reads the state of module moduleId into *state. The operation asks the
 * reader with state 1 (a read); the reader's answer replaces it. */
VEL_C_API void VelReader_GetModuleState(VelResult* result, ReaderHandle handle, uint8_t moduleId,
                                        uint32_t* state) VEL_C_NOEXCEPT;
/* Sets the state of module moduleId and stores the configuration. */
VEL_C_API void VelReader_SetModuleState(VelResult* result, ReaderHandle handle, uint8_t moduleId,
                                        uint8_t state) VEL_C_NOEXCEPT;

/* Reads the reader's LUID into luid. */
VEL_C_API void VelReader_GetLuid(VelResult* result, ReaderHandle handle, VelLuidResponseInformation* luid) VEL_C_NOEXCEPT;
/* Sets the reader's LUID and stores the configuration. */
VEL_C_API void VelReader_SetLuid(VelResult* result, ReaderHandle handle, uint16_t luid) VEL_C_NOEXCEPT;

/* Turns transparent mode on or off; stores the configuration when
 * writeConfiguration is true. */
VEL_C_API void VelReader_EnableTransparentMode(VelResult* result, ReaderHandle handle, bool enable,
                                               bool writeConfiguration) VEL_C_NOEXCEPT;
/* Reads the transparent mode state and status into *state and *status. */
VEL_C_API void VelReader_GetTransparentModeStatus(VelResult* result, ReaderHandle handle, uint8_t* state,
                                                  uint8_t* status) VEL_C_NOEXCEPT;

/* ---- Configuration files ------------------------------------------------ */

/* Writes the smart-card configuration of the INI file fileName (checked; the
 * name must end in ".ini") to the reader. */
VEL_C_API void VelReader_WriteSmartCardConfigurationToReader(VelResult* result, ReaderHandle handle,
                                                             char const* fileName) VEL_C_NOEXCEPT;
/* Reads the smart-card configuration whose header config->Header gives (blob
 * type and data length) into config. */
VEL_C_API void VelReader_ReadSmartCardConfigurationFromReader(VelResult* result, ReaderHandle handle,
                                                              VelSmartCardConfiguration* config) VEL_C_NOEXCEPT;

/* Writes the HWG configuration file fileName (checked; the name must end in
 * ".hwg+") to the reader. */
VEL_C_API void VelReader_WriteHwgFileToReader(VelResult* result, ReaderHandle handle,
                                              char const* fileName) VEL_C_NOEXCEPT;
/* Reads the reader's configuration into the HWG file fileName (checked),
 * with a CRC-32 check line when writeCrc is true. */
VEL_C_API void VelReader_ReadHwgFileFromReader(VelResult* result, ReaderHandle handle, char const* fileName,
                                               bool writeCrc) VEL_C_NOEXCEPT;

/* Reads the BLE data (VEL_BLE_DATA) or key (VEL_BLE_KEY) into the BLE-HWG
 * file fileName (checked). */
VEL_C_API void VelReader_ReadBleConfigurationFromReader(VelResult* result, ReaderHandle handle, uint8_t dataType,
                                                        char const* fileName) VEL_C_NOEXCEPT;
/* Writes the BLE-HWG file fileName (checked) to the reader as data, key or
 * unencrypted key (VEL_BLE_...). */
VEL_C_API void VelReader_WriteBleConfigurationToReader(VelResult* result, ReaderHandle handle, uint8_t dataType,
                                                       char const* fileName) VEL_C_NOEXCEPT;

/* ---- Discovery and library information ---------------------------------- */

/* Lists attached USB readers in two calls: with readers null it discovers
 * them and stores their number through readerCount (checked); with an array
 * of that many records it copies their definitions, provided *readerCount
 * still equals the number found by the first call. Discoveries of all
 * threads run one after the other. */
VEL_C_API void Vel_DiscoverUsbReaders(VelResult* result, VelReaderDefinition* readers,
                                      size_t* readerCount) VEL_C_NOEXCEPT;

/* The library's name, version and build texts. Cannot fail. */
VEL_C_API VelLibraryInfoRecord Vel_BuildLibraryInfo(void) VEL_C_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#undef VEL_C_ASSERT

#endif
