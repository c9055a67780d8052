#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Records that name a reader: how to find it on USB, which wire protocol it
/// speaks and how its serial port is set up. Host applications fill them to open
/// a reader; discovery fills them for every reader it finds. All are packed,
/// little-endian and laid out byte for byte as on the C interface. Texts are
/// NUL-terminated; the library never reads past a text's array.
namespace VelCommon {

enum class ProtocolType : uint8_t {
    Invalid = 0,
    FeatureReport = 1,
    Kly36 = 2,
    SerialBinary = 3,
    Dummy = 0xFE,
    UnknownProtocol = 0xFF,
};

/// The rate in bits per second; a rate outside the list is still legal and is
/// set as a custom speed.
enum class SerialPortBaudRate : uint32_t {
    Invalid = 0,
    Baud9600 = 9600,
    Baud14400 = 14400,
    Baud19200 = 19200,
    Baud32400 = 32400,
    Baud57600 = 57600,
    Baud115200 = 115200,
    Baud230400 = 230400,
    Baud576000 = 576000,
    Baud921600 = 921600,
};

enum class SerialPortParity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

enum class SerialPortFlowControl : uint8_t {
    None = 0,
    XonXoff = 1,
    RtsCts = 2,
    XonXoffRtsCts = 3,
    DtrDsr = 4,
    XonXoffDtrDsr = 5,
};

/// An index, not the number of bits: 1 is five bits up to 4 for eight.
enum class SerialPortDataBits : uint8_t { Invalid = 0, Five = 1, Six = 2, Seven = 3, Eight = 4 };

enum class SerialPortStopBits : uint8_t { None = 0, One = 1, Two = 2, OnePointFive = 3 };

#pragma pack(push, 1)

struct DeviceId {
    uint16_t VendorId;
    uint16_t ProductId;
    /// USB bus path: the location identifier as "0x%08x" hexadecimal or decimal; empty when unused.
    char UsbPath[512];
    /// USB serial number; empty when unused.
    char SerialNumber[256];
};

struct SerialPortSettings {
    SerialPortBaudRate BaudRate;
    SerialPortParity Parity;
    SerialPortFlowControl FlowControl;
    /// Serial device path beginning with "/dev/".
    char PortName[256];
    /// Must be greater than 0 for a serial transport.
    int32_t ByteSize;
    SerialPortDataBits DataBits;
    SerialPortStopBits StopBits;
};

struct ReaderDefinition {
    VelCommon::DeviceId DeviceId;
    VelCommon::ProtocolType ProtocolType;
    VelCommon::SerialPortSettings SerialPortSettings;
};

#pragma pack(pop)

static_assert(sizeof(DeviceId) == 772, "DeviceId layout");
static_assert(offsetof(DeviceId, VendorId) == 0, "DeviceId layout");
static_assert(offsetof(DeviceId, ProductId) == 2, "DeviceId layout");
static_assert(offsetof(DeviceId, UsbPath) == 4, "DeviceId layout");
static_assert(offsetof(DeviceId, SerialNumber) == 516, "DeviceId layout");
static_assert(sizeof(SerialPortSettings) == 268, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, BaudRate) == 0, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, Parity) == 4, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, FlowControl) == 5, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, PortName) == 6, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, ByteSize) == 262, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, DataBits) == 266, "SerialPortSettings layout");
static_assert(offsetof(SerialPortSettings, StopBits) == 267, "SerialPortSettings layout");
static_assert(sizeof(ReaderDefinition) == 1041, "ReaderDefinition layout");
static_assert(offsetof(ReaderDefinition, DeviceId) == 0, "ReaderDefinition layout");
static_assert(offsetof(ReaderDefinition, ProtocolType) == 772, "ReaderDefinition layout");
static_assert(offsetof(ReaderDefinition, SerialPortSettings) == 773, "ReaderDefinition layout");

/// Text names of the enumerations; a value outside a table is "Unknown".
/// The returned texts are static.
char const* ProtocolTypeToString(ProtocolType value);
char const* SerialPortBaudRateToString(SerialPortBaudRate value);
char const* SerialPortParityToString(SerialPortParity value);
char const* SerialPortFlowControlToString(SerialPortFlowControl value);
char const* SerialPortDataBitsToString(SerialPortDataBits value);
char const* SerialPortStopBitsToString(SerialPortStopBits value);

/// Writes "PortName: ..., BaudRate: ..., ..." into the buffer, truncated to its
/// size and terminated; returns the untruncated length, or 0 for a null or
/// empty buffer or a formatting failure.
int SerialPortSettingsToString(SerialPortSettings const& settings, char* buffer, size_t bufferSize);
/// Writes the definition's text form into the buffer like the function above.
int ReaderDefinitionToString(ReaderDefinition const& definition, char* buffer, size_t bufferSize);

/// Length of a text field, never reading past its array.
template <size_t N>
size_t BoundedLength(char const (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return length;
}

/// A text field as a string, never reading past its array.
template <size_t N>
std::string BoundedText(char const (&field)[N])
{
    return std::string(field, BoundedLength(field));
}

} // namespace VelCommon
