#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ProtocolTypes.h"

/// Firmware versions of the reader's parts as the reader reports them, and
/// their decoders. Replies are read by position, byte 0 first: the
/// FeatureReport reply 89 03 k m v v v v and the SerialBinary reply
/// 09 03 k m v v v v 90 00 both carry the echoed selector k at byte 2, the
/// module m at byte 3 and the version at bytes 4 to 7, so one decoder serves
/// both. A decoder never reads past the reply: one shorter than the bytes it
/// reads throws VelProtocol::ProtocolException, naming the command when the
/// caller gives its name. Records are packed and zero when default-constructed.
namespace VelProtocol {

#pragma pack(push, 1)

/// The control or the radio firmware version.
struct MicrocontrollerFirmwareVersion {
    uint8_t VersionBytes[4] = {};
    /// The firmware selector the reply echoes (0 control, 1 radio, 2 Bluetooth,
    /// 4 secure-access module).
    uint8_t FirmwareKind = 0;
    /// The module byte the reply echoes.
    uint8_t ModuleType = 0;

    /// Version bytes 4 to 7 in order, kind byte 2, module byte 3.
    static MicrocontrollerFirmwareVersion FromVector(std::vector<uint8_t> const& reply,
                                                     std::string const& commandName = std::string());

    bool operator==(MicrocontrollerFirmwareVersion const& other) const;
    bool operator!=(MicrocontrollerFirmwareVersion const& other) const;
};

/// The version of the NXP secure-access module.
struct NxpSamFirmwareVersion {
    uint8_t VersionBytes[4] = {};
    uint8_t FirmwareKind = 0;
    /// The SAM kind the reply echoes.
    uint8_t ModuleType = 0;

    /// Decoded like MicrocontrollerFirmwareVersion.
    static NxpSamFirmwareVersion FromVector(std::vector<uint8_t> const& reply,
                                            std::string const& commandName = std::string());

    bool operator==(NxpSamFirmwareVersion const& other) const;
    bool operator!=(NxpSamFirmwareVersion const& other) const;
};

/// The version of the SE secure-access module.
struct HidSeSamFirmwareVersion {
    uint8_t VersionBytes[4] = {};
    uint8_t FirmwareKind = 0;
    /// The SAM kind the reply echoes.
    uint8_t ModuleType = 0;

    /// Decoded exactly like NxpSamFirmwareVersion.
    static HidSeSamFirmwareVersion FromVector(std::vector<uint8_t> const& reply,
                                              std::string const& commandName = std::string());

    bool operator==(HidSeSamFirmwareVersion const& other) const;
    bool operator!=(HidSeSamFirmwareVersion const& other) const;
};

/// The version of the FeliCa secure-access module.
struct FelicaSamFirmwareVersion {
    uint8_t VersionBytes[4] = {};
    uint8_t FirmwareKind = 0;
    /// The SAM kind the reply echoes.
    uint8_t ModuleType = 0;

    /// Version bytes 7, 6, 5, 4 (this module reports them reversed), kind
    /// byte 2, module byte 3.
    static FelicaSamFirmwareVersion FromVector(std::vector<uint8_t> const& reply,
                                               std::string const& commandName = std::string());

    bool operator==(FelicaSamFirmwareVersion const& other) const;
    bool operator!=(FelicaSamFirmwareVersion const& other) const;
};

/// The Bluetooth module's firmware version.
struct BluetoothFirmwareVersion {
    uint32_t VersionPart1 = 0;
    uint32_t VersionPart2 = 0;
    uint32_t VersionPart3 = 0;
    /// 2 for Bluetooth.
    uint8_t FirmwareKind = 0;
    uint8_t ModuleType = 0;

    /// From a FeatureReport reply: part 1 = byte 4, part 2 = byte 5,
    /// part 3 = byte 6 * 256 + byte 7, kind byte 2, module byte 3.
    static BluetoothFirmwareVersion FromVector(std::vector<uint8_t> const& reply,
                                               std::string const& commandName = std::string());
    /// From a Kly36 text reply: parts 1 and 2 are characters 5 to 8 and 9 to
    /// 12, each taken as the bytes of a big-endian number (character codes,
    /// not digit values); part 3 is 0, the kind 2 and the module the one the
    /// request named.
    static BluetoothFirmwareVersion FromKly36Response(std::vector<uint8_t> const& reply,
                                                      FirmwareVersionModuleType moduleType,
                                                      std::string const& commandName = std::string());

    bool operator==(BluetoothFirmwareVersion const& other) const;
    bool operator!=(BluetoothFirmwareVersion const& other) const;
};

#pragma pack(pop)

static_assert(sizeof(MicrocontrollerFirmwareVersion) == 6, "MicrocontrollerFirmwareVersion layout");
static_assert(offsetof(MicrocontrollerFirmwareVersion, FirmwareKind) == 4, "MicrocontrollerFirmwareVersion layout");
static_assert(offsetof(MicrocontrollerFirmwareVersion, ModuleType) == 5, "MicrocontrollerFirmwareVersion layout");
static_assert(sizeof(NxpSamFirmwareVersion) == 6, "NxpSamFirmwareVersion layout");
static_assert(offsetof(NxpSamFirmwareVersion, FirmwareKind) == 4, "NxpSamFirmwareVersion layout");
static_assert(offsetof(NxpSamFirmwareVersion, ModuleType) == 5, "NxpSamFirmwareVersion layout");
static_assert(sizeof(HidSeSamFirmwareVersion) == 6, "HidSeSamFirmwareVersion layout");
static_assert(offsetof(HidSeSamFirmwareVersion, FirmwareKind) == 4, "HidSeSamFirmwareVersion layout");
static_assert(offsetof(HidSeSamFirmwareVersion, ModuleType) == 5, "HidSeSamFirmwareVersion layout");
static_assert(sizeof(FelicaSamFirmwareVersion) == 6, "FelicaSamFirmwareVersion layout");
static_assert(offsetof(FelicaSamFirmwareVersion, FirmwareKind) == 4, "FelicaSamFirmwareVersion layout");
static_assert(offsetof(FelicaSamFirmwareVersion, ModuleType) == 5, "FelicaSamFirmwareVersion layout");
static_assert(sizeof(BluetoothFirmwareVersion) == 14, "BluetoothFirmwareVersion layout");
static_assert(offsetof(BluetoothFirmwareVersion, VersionPart2) == 4, "BluetoothFirmwareVersion layout");
static_assert(offsetof(BluetoothFirmwareVersion, VersionPart3) == 8, "BluetoothFirmwareVersion layout");
static_assert(offsetof(BluetoothFirmwareVersion, FirmwareKind) == 12, "BluetoothFirmwareVersion layout");
static_assert(offsetof(BluetoothFirmwareVersion, ModuleType) == 13, "BluetoothFirmwareVersion layout");

} // namespace VelProtocol
