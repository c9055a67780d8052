#pragma once

/* The facts a reader reported when its metadata was last gathered: a packed
 * record of 5751 bytes, held inside every reader and copied whole to C
 * callers.
 *
 * Texts hold at most 511 characters and are zero-filled to their end, so their
 * last byte is always zero. Each text or value field is followed by a presence
 * flag (1 or 0). A field whose query failed reads as empty, 0 and not present.
 *
 * The version fields hold the protocol library's version records byte for byte
 * in their own packed layout: the 6-byte records are four version bytes, the
 * firmware kind and the module type; the 14-byte Bluetooth record is three
 * little-endian 32-bit version parts, the firmware kind and the module type.
 * They are kept as bytes here so that the record stays plain C.
 *
 * Plain data: copy it freely. */

#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "VelmoraLayoutAssert.h"

#define VEL_READER_METADATA_TEXT_SIZE 512
#define VEL_READER_METADATA_MODULE_SUPPORTED_COUNT 10
#define VEL_READER_METADATA_MODULE_INSTALLED_COUNT 8
#define VEL_READER_METADATA_VERSION_SIZE 6
#define VEL_READER_METADATA_BLUETOOTH_VERSION_SIZE 14

#pragma pack(push, 1)

typedef struct ReaderMetadataStruct {
    /* Always "STM32???". */
    char MicrocontrollerType[VEL_READER_METADATA_TEXT_SIZE];
    bool MicrocontrollerTypePresent;
    /* Always "Unknown". */
    char PlaceholderText1[VEL_READER_METADATA_TEXT_SIZE];
    bool PlaceholderText1Present;
    /* "VVVV:PPPP (serial)": vendor and product identifier as four upper-case
     * hexadecimal digits each, then the serial number. */
    char DeviceIdText[VEL_READER_METADATA_TEXT_SIZE];
    bool DeviceIdTextPresent;
    char PartNumber[VEL_READER_METADATA_TEXT_SIZE];
    bool PartNumberPresent;
    /* Always "Unknown". */
    char PlaceholderText2[VEL_READER_METADATA_TEXT_SIZE];
    bool PlaceholderText2Present;
    /* The number of configurations the reader holds. */
    uint32_t ConfigurationCount;
    bool ConfigurationCountPresent;
    /* Reader string with index 2. */
    char ReaderString2[VEL_READER_METADATA_TEXT_SIZE];
    bool ReaderString2Present;
    char Esn[VEL_READER_METADATA_TEXT_SIZE];
    bool EsnPresent;
    /* One line per module, "<name>: Supported (Installed)" and the like. */
    char HardwareSummary[VEL_READER_METADATA_TEXT_SIZE];
    bool HardwareSummaryPresent;
    char HardwareSummaryCopy[VEL_READER_METADATA_TEXT_SIZE];
    bool HardwareSummaryCopyPresent;
    /* The installed-hardware flags in the reader's order: SAM SE, RF AMS,
     * RF 125, RF Legic, RF BLE, NXP, RF HID BLE, Felica, then (supported only)
     * Beeper and Nano. */
    bool ModuleSupported[VEL_READER_METADATA_MODULE_SUPPORTED_COUNT];
    bool ModuleInstalled[VEL_READER_METADATA_MODULE_INSTALLED_COUNT];
    bool InstalledHardwarePresent;
    /* Reader string with index 7. */
    char ReaderString7[VEL_READER_METADATA_TEXT_SIZE];
    bool ReaderString7Present;
    /* Reader string with index 4. */
    char ReaderString4[VEL_READER_METADATA_TEXT_SIZE];
    bool ReaderString4Present;
    /* Control firmware of module types 0, 1 and 2. */
    uint8_t ControlFirmwareVersion0[VEL_READER_METADATA_VERSION_SIZE];
    bool ControlFirmwareVersion0Present;
    uint8_t ControlFirmwareVersion1[VEL_READER_METADATA_VERSION_SIZE];
    bool ControlFirmwareVersion1Present;
    uint8_t ControlFirmwareVersion2[VEL_READER_METADATA_VERSION_SIZE];
    bool ControlFirmwareVersion2Present;
    /* Radio firmware of module types 0, 1 and 2. */
    uint8_t RadioFirmwareVersion0[VEL_READER_METADATA_VERSION_SIZE];
    bool RadioFirmwareVersion0Present;
    uint8_t RadioFirmwareVersion1[VEL_READER_METADATA_VERSION_SIZE];
    bool RadioFirmwareVersion1Present;
    uint8_t RadioFirmwareVersion2[VEL_READER_METADATA_VERSION_SIZE];
    bool RadioFirmwareVersion2Present;
    uint8_t BluetoothFirmwareVersion[VEL_READER_METADATA_BLUETOOTH_VERSION_SIZE];
    bool BluetoothFirmwareVersionPresent;
    uint8_t HidSeSamFirmwareVersion[VEL_READER_METADATA_VERSION_SIZE];
    bool HidSeSamFirmwareVersionPresent;
    uint8_t NxpSamFirmwareVersion[VEL_READER_METADATA_VERSION_SIZE];
    bool NxpSamFirmwareVersionPresent;
    uint8_t FelicaSamFirmwareVersion[VEL_READER_METADATA_VERSION_SIZE];
    bool FelicaSamFirmwareVersionPresent;
    /* The protocol type of the reader definition; 0 when unknown. */
    uint8_t ProtocolType;
    /* The configuration block 2 capability flags, the same in every
     * configuration of the reader, as the block carries them. */
    uint8_t ReaderSupportsExtendedMode;
    bool TransparentModeSupported;
    uint8_t ReaderSupportsReverseAllBytes;
    uint8_t ReaderSupportsAsciiExtended;
    uint8_t EnableTalvernMode;
} ReaderMetadataStruct;

#pragma pack(pop)

VEL_LAYOUT_ASSERT(ReaderMetadataStruct, sizeof(bool) == 1, "flags are one byte");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, sizeof(ReaderMetadataStruct) == 5751, "ReaderMetadataStruct is 5751 bytes");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, MicrocontrollerType) == 0, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, MicrocontrollerTypePresent) == 512, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PlaceholderText1) == 513, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PlaceholderText1Present) == 1025, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, DeviceIdText) == 1026, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, DeviceIdTextPresent) == 1538, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PartNumber) == 1539, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PartNumberPresent) == 2051, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PlaceholderText2) == 2052, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, PlaceholderText2Present) == 2564, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ConfigurationCount) == 2565, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ConfigurationCountPresent) == 2569, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString2) == 2570, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString2Present) == 3082, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, Esn) == 3083, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, EsnPresent) == 3595, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HardwareSummary) == 3596, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HardwareSummaryPresent) == 4108, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HardwareSummaryCopy) == 4109, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HardwareSummaryCopyPresent) == 4621, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ModuleSupported) == 4622, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ModuleInstalled) == 4632, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, InstalledHardwarePresent) == 4640, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString7) == 4641, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString7Present) == 5153, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString4) == 5154, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderString4Present) == 5666, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion0) == 5667, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion0Present) == 5673, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion1) == 5674, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion1Present) == 5680, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion2) == 5681, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ControlFirmwareVersion2Present) == 5687, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion0) == 5688, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion0Present) == 5694, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion1) == 5695, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion1Present) == 5701, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion2) == 5702, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, RadioFirmwareVersion2Present) == 5708, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, BluetoothFirmwareVersion) == 5709, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, BluetoothFirmwareVersionPresent) == 5723, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HidSeSamFirmwareVersion) == 5724, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, HidSeSamFirmwareVersionPresent) == 5730, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, NxpSamFirmwareVersion) == 5731, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, NxpSamFirmwareVersionPresent) == 5737, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, FelicaSamFirmwareVersion) == 5738, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, FelicaSamFirmwareVersionPresent) == 5744, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ProtocolType) == 5745, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderSupportsExtendedMode) == 5746, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, TransparentModeSupported) == 5747, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderSupportsReverseAllBytes) == 5748, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, ReaderSupportsAsciiExtended) == 5749, "ReaderMetadataStruct layout");
VEL_LAYOUT_ASSERT(ReaderMetadataStruct, offsetof(ReaderMetadataStruct, EnableTalvernMode) == 5750, "ReaderMetadataStruct layout");
