/*
 * Turns raw version replies into typed records and compares such records. Each decoder first
 * passes the reply to RequireReplyBytes, which throws if it is too short, and then copies bytes
 * from fixed positions. In the eight-byte layout byte 2 is the firmware kind, byte 3 the module
 * type and bytes 4 to 7 the version. Most records keep the version bytes in that order, but Felica
 * reverses them and Bluetooth combines the last two. Bluetooth versions can also come from a Kly36
 * reply, which has a layout of its own.
 */
#include "FirmwareVersions.h"

#include <cstring>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {

// Bytes 0 to 7: header, selector, module and four version bytes.
constexpr size_t kVersionReplySize = 8;
// Characters 0 to 12 of a Kly36 reply: header, echo and the two numbers.
constexpr size_t kKly36VersionReplySize = 13;
// FromKly36Response takes no kind from the reply, so it fills the field with this value.
constexpr uint8_t kBluetoothFirmwareKind = 2;

// Must run before any indexing, since the decoders read without bounds checks. Extra bytes are
// accepted and ignored; the message names the command, the record and both sizes.
void RequireReplyBytes(std::vector<uint8_t> const& reply, size_t needed, std::string const& commandName,
                       char const* recordName, int line, char const* function)
{
    if (reply.size() < needed) {
        throw ProtocolException(ComposeShortReplyMessage(commandName, reply.size(), recordName, needed),
                                "FirmwareVersions", line, function);
    }
}

// The layout shared by the four six-byte records.
template <class Record>
Record DecodeInOrder(std::vector<uint8_t> const& reply)
{
    Record record;
    record.VersionBytes[0] = reply[4];
    record.VersionBytes[1] = reply[5];
    record.VersionBytes[2] = reply[6];
    record.VersionBytes[3] = reply[7];
    record.FirmwareKind = reply[2];
    record.ModuleType = reply[3];
    return record;
}

// Compares the raw memory of two records, padding included. It therefore suits only plain records
// without gaps between their fields; a type with padding could differ here while its fields are
// equal.
template <class Record>
bool SameBytes(Record const& left, Record const& right)
{
    return std::memcmp(&left, &right, sizeof(Record)) == 0;
}

// Reads four bytes, highest first: 00 00 01 02 gives 258. Each byte is widened to unsigned 32 bits
// before the shift, because a byte of 80 or more shifted by 24 would not fit a signed int. The
// caller guarantees that first + 3 is inside the reply.
uint32_t BigEndianAt(std::vector<uint8_t> const& reply, size_t first)
{
    return (static_cast<uint32_t>(reply[first]) << 24) | (static_cast<uint32_t>(reply[first + 1]) << 16) |
           (static_cast<uint32_t>(reply[first + 2]) << 8) | static_cast<uint32_t>(reply[first + 3]);
}

} // namespace

MicrocontrollerFirmwareVersion MicrocontrollerFirmwareVersion::FromVector(std::vector<uint8_t> const& reply,
                                                                          std::string const& commandName)
{
    RequireReplyBytes(reply, kVersionReplySize, commandName, "MicrocontrollerFirmwareVersion", 57, "FromVector");
    return DecodeInOrder<MicrocontrollerFirmwareVersion>(reply);
}

bool MicrocontrollerFirmwareVersion::operator==(MicrocontrollerFirmwareVersion const& other) const
{
    return SameBytes(*this, other);
}

bool MicrocontrollerFirmwareVersion::operator!=(MicrocontrollerFirmwareVersion const& other) const
{
    return !(*this == other);
}

NxpSamFirmwareVersion NxpSamFirmwareVersion::FromVector(std::vector<uint8_t> const& reply,
                                                        std::string const& commandName)
{
    RequireReplyBytes(reply, kVersionReplySize, commandName, "NxpSamFirmwareVersion", 74, "FromVector");
    return DecodeInOrder<NxpSamFirmwareVersion>(reply);
}

bool NxpSamFirmwareVersion::operator==(NxpSamFirmwareVersion const& other) const
{
    return SameBytes(*this, other);
}

bool NxpSamFirmwareVersion::operator!=(NxpSamFirmwareVersion const& other) const
{
    return !(*this == other);
}

HidSeSamFirmwareVersion HidSeSamFirmwareVersion::FromVector(std::vector<uint8_t> const& reply,
                                                            std::string const& commandName)
{
    RequireReplyBytes(reply, kVersionReplySize, commandName, "HidSeSamFirmwareVersion", 91, "FromVector");
    return DecodeInOrder<HidSeSamFirmwareVersion>(reply);
}

bool HidSeSamFirmwareVersion::operator==(HidSeSamFirmwareVersion const& other) const
{
    return SameBytes(*this, other);
}

bool HidSeSamFirmwareVersion::operator!=(HidSeSamFirmwareVersion const& other) const
{
    return !(*this == other);
}

FelicaSamFirmwareVersion FelicaSamFirmwareVersion::FromVector(std::vector<uint8_t> const& reply,
                                                              std::string const& commandName)
{
    RequireReplyBytes(reply, kVersionReplySize, commandName, "FelicaSamFirmwareVersion", 108, "FromVector");
    FelicaSamFirmwareVersion record;
    // The version bytes are stored in reverse: reply bytes 4 to 7 holding 01 02 03 04 become 04 03
    // 02 01. The shared in-order decoder would therefore give a wrong version here.
    record.VersionBytes[0] = reply[7];
    record.VersionBytes[1] = reply[6];
    record.VersionBytes[2] = reply[5];
    record.VersionBytes[3] = reply[4];
    record.FirmwareKind = reply[2];
    record.ModuleType = reply[3];
    return record;
}

bool FelicaSamFirmwareVersion::operator==(FelicaSamFirmwareVersion const& other) const
{
    return SameBytes(*this, other);
}

bool FelicaSamFirmwareVersion::operator!=(FelicaSamFirmwareVersion const& other) const
{
    return !(*this == other);
}

BluetoothFirmwareVersion BluetoothFirmwareVersion::FromVector(std::vector<uint8_t> const& reply,
                                                              std::string const& commandName)
{
    RequireReplyBytes(reply, kVersionReplySize, commandName, "BluetoothFirmwareVersion", 132, "FromVector");
    BluetoothFirmwareVersion record;
    record.VersionPart1 = reply[4];
    record.VersionPart2 = reply[5];
    // Bytes 6 and 7 form one number, high byte first: 01 and 2C give 1 * 256 + 44 = 300.
    record.VersionPart3 = static_cast<uint32_t>(reply[6]) * 256u + reply[7];
    record.FirmwareKind = reply[2];
    record.ModuleType = reply[3];
    return record;
}

BluetoothFirmwareVersion BluetoothFirmwareVersion::FromKly36Response(std::vector<uint8_t> const& reply,
                                                                     FirmwareVersionModuleType moduleType,
                                                                     std::string const& commandName)
{
    RequireReplyBytes(reply, kKly36VersionReplySize, commandName, "BluetoothFirmwareVersion", 146,
                      "FromKly36Response");
    BluetoothFirmwareVersion record;
    // The two numbers fill bytes 5 to 8 and 9 to 12, which is why 13 bytes are required above.
    record.VersionPart1 = BigEndianAt(reply, 5);
    record.VersionPart2 = BigEndianAt(reply, 9);
    // This layout has only two numbers, so the third part is set to zero and still compares
    // predictably.
    record.VersionPart3 = 0;
    record.FirmwareKind = kBluetoothFirmwareKind;
    // The module type comes from the caller, not from the reply.
    record.ModuleType = static_cast<uint8_t>(moduleType);
    return record;
}

bool BluetoothFirmwareVersion::operator==(BluetoothFirmwareVersion const& other) const
{
    // Compares field by field, so any padding in this record has no effect on the result.
    return VersionPart1 == other.VersionPart1 && VersionPart2 == other.VersionPart2 &&
           VersionPart3 == other.VersionPart3 && FirmwareKind == other.FirmwareKind &&
           ModuleType == other.ModuleType;
}

bool BluetoothFirmwareVersion::operator!=(BluetoothFirmwareVersion const& other) const
{
    return !(*this == other);
}

} // namespace VelProtocol
