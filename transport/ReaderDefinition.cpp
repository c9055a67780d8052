/*
 * Turns a reader definition, its serial settings and their enum values into readable text. The
 * enum functions return string literals, so their results are never null and need no freeing.
 * SerialPortSettingsToString combines them into one line, and ReaderDefinitionToString embeds that
 * line in its own. Both write to a buffer the caller owns and keep no state between calls.
 */
#include "ReaderDefinition.h"

#include <cstdio>
#include <string>

namespace VelCommon {

namespace {
// Room for the nested settings text, terminator included: at most 255 characters of it reach the
// reader's line.
constexpr size_t kSettingsTextSize = 256;
} // namespace

char const* ProtocolTypeToString(ProtocolType value)
{
    // Without a default label, a compiler can warn about an enumerator that has no case. A value
    // outside the enumeration, such as one cast from a raw integer, leaves the switch and yields
    // "Unknown", which is distinct from the named value UnknownProtocol.
    switch (value) {
    case ProtocolType::Invalid: return "Invalid";
    case ProtocolType::FeatureReport: return "FeatureReport";
    case ProtocolType::Kly36: return "Kly36";
    case ProtocolType::SerialBinary: return "SerialBinary";
    case ProtocolType::Dummy: return "Dummy";
    case ProtocolType::UnknownProtocol: return "UnknownProtocol";
    }
    return "Unknown";
}

char const* SerialPortBaudRateToString(SerialPortBaudRate value)
{
    switch (value) {
    case SerialPortBaudRate::Invalid: return "Invalid";
    case SerialPortBaudRate::Baud9600: return "9600";
    case SerialPortBaudRate::Baud14400: return "14400";
    case SerialPortBaudRate::Baud19200: return "19200";
    case SerialPortBaudRate::Baud32400: return "32400";
    case SerialPortBaudRate::Baud57600: return "57600";
    case SerialPortBaudRate::Baud115200: return "115200";
    case SerialPortBaudRate::Baud230400: return "230400";
    case SerialPortBaudRate::Baud576000: return "576000";
    case SerialPortBaudRate::Baud921600: return "921600";
    }
    return "Unknown";
}

char const* SerialPortParityToString(SerialPortParity value)
{
    switch (value) {
    case SerialPortParity::None: return "None";
    case SerialPortParity::Odd: return "Odd";
    case SerialPortParity::Even: return "Even";
    case SerialPortParity::Mark: return "Mark";
    case SerialPortParity::Space: return "Space";
    }
    return "Unknown";
}

char const* SerialPortFlowControlToString(SerialPortFlowControl value)
{
    switch (value) {
    case SerialPortFlowControl::None: return "None";
    case SerialPortFlowControl::XonXoff: return "XonXoff";
    case SerialPortFlowControl::RtsCts: return "RtsCts";
    case SerialPortFlowControl::XonXoffRtsCts: return "XonXoffRtsCts";
    case SerialPortFlowControl::DtrDsr: return "DtrDsr";
    case SerialPortFlowControl::XonXoffDtrDsr: return "XonXoffDtrDsr";
    }
    return "Unknown";
}

char const* SerialPortDataBitsToString(SerialPortDataBits value)
{
    switch (value) {
    case SerialPortDataBits::Invalid: return "Invalid";
    case SerialPortDataBits::Five: return "5";
    case SerialPortDataBits::Six: return "6";
    case SerialPortDataBits::Seven: return "7";
    case SerialPortDataBits::Eight: return "8";
    }
    return "Unknown";
}

char const* SerialPortStopBitsToString(SerialPortStopBits value)
{
    // None is a named setting with its own text; only a value that matches no enumerator gives
    // "Unknown".
    switch (value) {
    case SerialPortStopBits::None: return "None";
    case SerialPortStopBits::One: return "One";
    case SerialPortStopBits::Two: return "Two";
    case SerialPortStopBits::OnePointFive: return "OnePointFive";
    }
    return "Unknown";
}

// Returns the length the full text needs, without the terminator, not the number of characters
// stored. A result of bufferSize or more therefore means the text was cut: a 90-character text in
// a 16-byte buffer stores 15 characters and a terminator, and returns 90.
int SerialPortSettingsToString(SerialPortSettings const& settings, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    // The %s conversion needs a terminated string, which c_str() of this copy provides.
    std::string const portName = BoundedText(settings.PortName);
    int const written = std::snprintf(buffer, bufferSize,
                                      "PortName: %s, BaudRate: %s, Parity: %s, FlowControl: %s, DataBits: %s, StopBits: %s",
                                      portName.c_str(), SerialPortBaudRateToString(settings.BaudRate),
                                      SerialPortParityToString(settings.Parity),
                                      SerialPortFlowControlToString(settings.FlowControl),
                                      SerialPortDataBitsToString(settings.DataBits),
                                      SerialPortStopBitsToString(settings.StopBits));
    // snprintf reports an encoding error as a negative number; callers see 0, as they do for a
    // null or zero-sized buffer.
    return written > 0 ? written : 0;
}

int ReaderDefinitionToString(ReaderDefinition const& definition, char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    char settingsText[kSettingsTextSize] = {};
    // The length returned here is not used, so the outer result counts the settings text as it
    // stands in this buffer, after any cut.
    SerialPortSettingsToString(definition.SerialPortSettings, settingsText, sizeof(settingsText));
    DeviceId const& id = definition.DeviceId;
    std::string const usbPath = BoundedText(id.UsbPath);
    std::string const serialNumber = BoundedText(id.SerialNumber);
    // The IDs are padded to four hex digits, so 0x1A prints as 0x001A. The casts give %X the
    // unsigned int it expects from a variadic argument.
    int const written = std::snprintf(
        buffer, bufferSize,
        "DeviceId: {VendorId: 0x%04X, ProductId: 0x%04X, UsbPath: %s, SerialNumber: %s}, ProtocolType: %s, "
        "SerialPortSettings: {%s}",
        static_cast<unsigned>(id.VendorId), static_cast<unsigned>(id.ProductId), usbPath.c_str(),
        serialNumber.c_str(), ProtocolTypeToString(definition.ProtocolType), settingsText);
    return written > 0 ? written : 0;
}

} // namespace VelCommon
