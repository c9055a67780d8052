/*
 * Pins the exact text that ReaderDefinitionToString and SerialPortSettingsToString write into a
 * caller's buffer. Each test starts from a zeroed definition, sets the fields it is about and
 * checks the resulting string, so a changed label, order or separator fails here. The cases run
 * from named values through numbers without a name and char arrays without a terminator to buffers
 * that are null, empty or too small.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ReaderDefinition.h"

namespace {

using namespace VelCommon;

// Zeroing makes each char array an empty string and each enum 0. In the text a zero baud rate or
// data bits reads Invalid, while zero parity, flow control and stop bits read None.
ReaderDefinition ZeroDefinition()
{
    ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    return definition;
}

std::string DefinitionText(ReaderDefinition const& definition)
{
    char buffer[1024] = {};
    int const length = ReaderDefinitionToString(definition, buffer, sizeof(buffer));
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // that returns void.
    EXPECT_GT(length, 0);
    return buffer;
}

TEST(ReaderDefinitionTextTest, WritesEveryFieldWithItsTextName)
{
    ReaderDefinition definition = ZeroDefinition();
    // The ids come out as four upper-case hex digits: 0xabcd becomes 0xABCD and 0x12 is padded to
    // 0x0012.
    definition.DeviceId.VendorId = 0xabcd;
    definition.DeviceId.ProductId = 0x12;
    std::strcpy(definition.DeviceId.UsbPath, "0x14100000");
    std::strcpy(definition.DeviceId.SerialNumber, "SN-1");
    definition.ProtocolType = ProtocolType::SerialBinary;
    std::strcpy(definition.SerialPortSettings.PortName, "/dev/ttyUSB0");
    definition.SerialPortSettings.BaudRate = SerialPortBaudRate::Baud115200;
    definition.SerialPortSettings.Parity = SerialPortParity::Even;
    definition.SerialPortSettings.FlowControl = SerialPortFlowControl::XonXoffDtrDsr;
    definition.SerialPortSettings.DataBits = SerialPortDataBits::Eight;
    definition.SerialPortSettings.StopBits = SerialPortStopBits::OnePointFive;

    EXPECT_EQ(DefinitionText(definition),
              "DeviceId: {VendorId: 0xABCD, ProductId: 0x0012, UsbPath: 0x14100000, SerialNumber: SN-1}, "
              "ProtocolType: SerialBinary, SerialPortSettings: {PortName: /dev/ttyUSB0, BaudRate: 115200, "
              "Parity: Even, FlowControl: XonXoffDtrDsr, DataBits: 8, StopBits: OnePointFive}");
}

TEST(ReaderDefinitionTextTest, ValuesOutsideTheTablesAreUnknown)
{
    ReaderDefinition definition = ZeroDefinition();
    // The casts produce numbers that have no entry in the text tables. Even 38400, a usual rate,
    // must read Unknown and not be printed as a number.
    definition.ProtocolType = static_cast<ProtocolType>(7);
    definition.SerialPortSettings.BaudRate = static_cast<SerialPortBaudRate>(38400);
    definition.SerialPortSettings.Parity = static_cast<SerialPortParity>(5);
    definition.SerialPortSettings.FlowControl = static_cast<SerialPortFlowControl>(6);
    definition.SerialPortSettings.DataBits = static_cast<SerialPortDataBits>(5);
    definition.SerialPortSettings.StopBits = static_cast<SerialPortStopBits>(4);

    EXPECT_EQ(DefinitionText(definition),
              "DeviceId: {VendorId: 0x0000, ProductId: 0x0000, UsbPath: , SerialNumber: }, ProtocolType: Unknown, "
              "SerialPortSettings: {PortName: , BaudRate: Unknown, Parity: Unknown, FlowControl: Unknown, "
              "DataBits: Unknown, StopBits: Unknown}");
}

TEST(ReaderDefinitionTextTest, UnterminatedTextsAreReadOnlyUpToTheirArrays)
{
    ReaderDefinition definition = ZeroDefinition();
    // Filling each array to its last byte leaves no terminator, so the formatter has to stop at
    // the array size: 512 for the path, 256 for the serial number and the port name.
    std::memset(definition.DeviceId.UsbPath, 'P', sizeof(definition.DeviceId.UsbPath));
    std::memset(definition.DeviceId.SerialNumber, 'S', sizeof(definition.DeviceId.SerialNumber));
    std::memset(definition.SerialPortSettings.PortName, 'N', sizeof(definition.SerialPortSettings.PortName));
    definition.ProtocolType = ProtocolType::Kly36;

    char settings[1024] = {};
    int const settingsLength = SerialPortSettingsToString(definition.SerialPortSettings, settings, sizeof(settings));
    EXPECT_EQ(std::string(settings), "PortName: " + std::string(256, 'N') +
                                         ", BaudRate: Invalid, Parity: None, FlowControl: None, DataBits: Invalid, "
                                         "StopBits: None");
    EXPECT_EQ(settingsLength, static_cast<int>(std::strlen(settings)));

    // The definition text is cut at its buffer but the fields around the texts are intact.
    char big[4096] = {};
    ReaderDefinitionToString(definition, big, sizeof(big));
    std::string const text = big;
    // Finding the closing brace directly after the 256th S shows that no bytes of a neighbouring
    // field were read into the text.
    EXPECT_NE(text.find("UsbPath: " + std::string(512, 'P') + ", SerialNumber: " + std::string(256, 'S') +
                        "}, ProtocolType: Kly36"),
              std::string::npos);
}

TEST(ReaderDefinitionTextTest, BuffersAreNeverOverrun)
{
    ReaderDefinition definition = ZeroDefinition();
    std::strcpy(definition.SerialPortSettings.PortName, "/dev/ttyS0");

    // A null buffer with a non-zero size, and a real buffer with size 0, both return 0 and write
    // nothing.
    EXPECT_EQ(SerialPortSettingsToString(definition.SerialPortSettings, nullptr, 10), 0);
    char untouched[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(SerialPortSettingsToString(definition.SerialPortSettings, untouched, 0), 0);
    EXPECT_EQ(untouched[0], 'x');
    EXPECT_EQ(ReaderDefinitionToString(definition, nullptr, 10), 0);

    // Truncation keeps the terminator inside the buffer and reports the full length.
    char small[8];
    // Prefilled with x so that the terminator has to come from the call: 8 bytes hold the 7
    // characters of PortNam plus the null.
    std::memset(small, 'x', sizeof(small));
    int const full = SerialPortSettingsToString(definition.SerialPortSettings, small, sizeof(small));
    EXPECT_EQ(std::string(small), "PortNam");
    char large[512] = {};
    // The cut call returns the same length as the one that fits, so a caller can detect truncation
    // by comparing the result with its buffer size.
    EXPECT_EQ(full, SerialPortSettingsToString(definition.SerialPortSettings, large, sizeof(large)));
    EXPECT_EQ(full, static_cast<int>(std::strlen(large)));
}

} // namespace
