// The line settings a port composes from serial settings, checked on a bare
// termios record: no device involved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <termios.h>

#include "transport/MacOsComPort.h"
#include "transport/TransportException.h"

namespace {

using VelTransport::MacOsComPort;

// Raw numbers instead of the enum types, so a row can also hold values the enums do not name, such
// as parity 200.
struct Input {
    uint32_t baudRate;
    uint8_t dataBits;
    uint8_t parity;
    uint8_t stopBits;
    uint8_t flowControl;
    int timeoutMs;
};

// What an accepted row must leave in the record.
struct Expected {
    // Compared with the whole CSIZE field, so it must be exactly one of CS5 to CS8.
    tcflag_t characterSize;
    bool twoStopBits;
    bool parity;
    bool oddParity; // checked only with parity on
    bool xonXoff;
    bool rtsCts;
    // Expected for input and output alike. With a custom rate this is the B9600 placeholder, not
    // the requested rate.
    speed_t speed;
    // The return value of ComposeTermiosSettings, true when the rate is not expressed by the speed
    // in the record.
    bool custom;
    // In tenths of a second, the unit termios uses for VTIME.
    cc_t vtime;
};

// The exception details a refused row must produce. Line and function are compared exactly, so a
// change to the numbers the port reports has to be repeated in the rows.
struct Refusal {
    char const* message; // nullptr: accepted
    int line;
    char const* function;
};

struct TermiosCase {
    char const* label;
    Input input;
    Expected expected;
    Refusal refusal;
};

// The baseline the other rows vary: 115200 baud, data bits index 4 (eight bits), no parity, one
// stop bit, no flow control. Its 25 ms timeout is less than a tenth of a second, so VTIME comes
// out as 0.
constexpr Input k8N1 = {115200, 4, 0, 1, 0, 25};
constexpr Expected k8N1Out = {CS8, false, false, false, false, false, B115200, false, 0};
constexpr Refusal kAccepted = {nullptr, 0, nullptr};

// Takes the row by value, so the shared baseline stays as it is and only the copy gets the new
// rate.
Input With(Input in, uint32_t baud)
{
    in.baudRate = baud;
    return in;
}

// The counterpart of With for the expected side. For 14400 baud it gives B9600 with custom set;
// for 19200 it gives B19200 with custom clear.
Expected Speed(Expected out, speed_t speed, bool custom)
{
    out.speed = speed;
    out.custom = custom;
    return out;
}

// Refused rows leave Expected empty because the test returns before reading it. The last three
// rows combine several bad values to pin which one is reported: with data bits 5, stop bits 3,
// parity 3 and flow control 6, the data bits must be named.
TermiosCase const kCases[] = {
    // Baud rates: the standard ones go through their constant; 14400 has none
    // here, and every rate off the standard list is set as a custom speed over 9600.
    {"Baud9600", With(k8N1, 9600), Speed(k8N1Out, B9600, false), kAccepted},
    {"Baud14400", With(k8N1, 14400), Speed(k8N1Out, B9600, true), kAccepted},
    {"Baud19200", With(k8N1, 19200), Speed(k8N1Out, B19200, false), kAccepted},
    {"Baud32400", With(k8N1, 32400), Speed(k8N1Out, B9600, true), kAccepted},
    {"Baud38400", With(k8N1, 38400), Speed(k8N1Out, B9600, true), kAccepted},
    {"Baud57600", With(k8N1, 57600), Speed(k8N1Out, B57600, false), kAccepted},
    {"Baud115200", k8N1, k8N1Out, kAccepted},
    {"Baud230400", With(k8N1, 230400), Speed(k8N1Out, B230400, false), kAccepted},
    {"Baud576000", With(k8N1, 576000), Speed(k8N1Out, B9600, true), kAccepted},
    {"Baud921600", With(k8N1, 921600), Speed(k8N1Out, B9600, true), kAccepted},
    {"Baud250000", With(k8N1, 250000), Speed(k8N1Out, B9600, true), kAccepted},
    // Data bits: an index, 1 to 4 for five to eight bits.
    {"DataBits5", {115200, 1, 0, 1, 0, 25}, {CS5, false, false, false, false, false, B115200, false, 0}, kAccepted},
    {"DataBits6", {115200, 2, 0, 1, 0, 25}, {CS6, false, false, false, false, false, B115200, false, 0}, kAccepted},
    {"DataBits7", {115200, 3, 0, 1, 0, 25}, {CS7, false, false, false, false, false, B115200, false, 0}, kAccepted},
    {"DataBitsIndex0", {115200, 0, 0, 1, 0, 25}, {}, {"Unsupported data bits value '0'.", 306, "DataBitsToFlag"}},
    {"DataBitsIndex5", {115200, 5, 0, 1, 0, 25}, {}, {"Unsupported data bits value '5'.", 306, "DataBitsToFlag"}},
    {"DataBitsIndex8", {115200, 8, 0, 1, 0, 25}, {}, {"Unsupported data bits value '8'.", 306, "DataBitsToFlag"}},
    // Stop bits.
    {"StopBitsTwo", {115200, 4, 0, 2, 0, 25}, {CS8, true, false, false, false, false, B115200, false, 0}, kAccepted},
    {"StopBitsOnePointFive", {115200, 4, 0, 3, 0, 25}, {},
     {"Unsupported stop bits value 'OnePointFive'.", 325, "ApplyStopBits"}},
    {"StopBitsNone", {115200, 4, 0, 0, 0, 25}, {}, {"Unsupported stop bits value '0'.", 329, "ApplyStopBits"}},
    {"StopBits4", {115200, 4, 0, 4, 0, 25}, {}, {"Unsupported stop bits value '4'.", 329, "ApplyStopBits"}},
    // Parity.
    {"ParityOdd", {115200, 4, 1, 1, 0, 25}, {CS8, false, true, true, false, false, B115200, false, 0}, kAccepted},
    {"ParityEven", {115200, 4, 2, 1, 0, 25}, {CS8, false, true, false, false, false, B115200, false, 0}, kAccepted},
    {"ParityMark", {115200, 4, 3, 1, 0, 25}, {}, {"Unsupported parity value '3'.", 353, "ApplyParity"}},
    {"ParitySpace", {115200, 4, 4, 1, 0, 25}, {}, {"Unsupported parity value '4'.", 353, "ApplyParity"}},
    {"Parity200", {115200, 4, 200, 1, 0, 25}, {}, {"Unsupported parity value '200'.", 353, "ApplyParity"}},
    // Flow control: DtrDsr has no line of its own and means RTS/CTS.
    {"FlowXonXoff", {115200, 4, 0, 1, 1, 25}, {CS8, false, false, false, true, false, B115200, false, 0}, kAccepted},
    {"FlowRtsCts", {115200, 4, 0, 1, 2, 25}, {CS8, false, false, false, false, true, B115200, false, 0}, kAccepted},
    {"FlowXonXoffRtsCts", {115200, 4, 0, 1, 3, 25}, {CS8, false, false, false, true, true, B115200, false, 0},
     kAccepted},
    {"FlowDtrDsr", {115200, 4, 0, 1, 4, 25}, {CS8, false, false, false, false, true, B115200, false, 0}, kAccepted},
    {"FlowXonXoffDtrDsr", {115200, 4, 0, 1, 5, 25}, {CS8, false, false, false, true, true, B115200, false, 0},
     kAccepted},
    {"Flow6", {115200, 4, 0, 1, 6, 25}, {}, {"Unsupported flow control value '6'.", 393, "ApplyFlowControl"}},
    {"Flow255", {115200, 4, 0, 1, 255, 25}, {}, {"Unsupported flow control value '255'.", 393, "ApplyFlowControl"}},
    // Read timing: VTIME in whole tenths, capped at 255; below 1 ms it is 0.
    {"Timeout0", {115200, 4, 0, 1, 0, 0}, k8N1Out, kAccepted},
    {"TimeoutNegative", {115200, 4, 0, 1, 0, -40}, k8N1Out, kAccepted},
    {"Timeout99", {115200, 4, 0, 1, 0, 99}, k8N1Out, kAccepted},
    {"Timeout100", {115200, 4, 0, 1, 0, 100}, {CS8, false, false, false, false, false, B115200, false, 1}, kAccepted},
    {"Timeout2599", {115200, 4, 0, 1, 0, 2599}, {CS8, false, false, false, false, false, B115200, false, 25},
     kAccepted},
    {"Timeout25500", {115200, 4, 0, 1, 0, 25500}, {CS8, false, false, false, false, false, B115200, false, 255},
     kAccepted},
    {"Timeout60000", {115200, 4, 0, 1, 0, 60000}, {CS8, false, false, false, false, false, B115200, false, 255},
     kAccepted},
    // Several bad values: data bits, stop bits, parity, flow control is the order.
    {"DataBitsBeforeStopBits", {115200, 5, 3, 3, 6, 25}, {},
     {"Unsupported data bits value '5'.", 306, "DataBitsToFlag"}},
    {"StopBitsBeforeParity", {115200, 4, 3, 0, 6, 25}, {}, {"Unsupported stop bits value '0'.", 329, "ApplyStopBits"}},
    {"ParityBeforeFlowControl", {115200, 4, 4, 1, 6, 25}, {}, {"Unsupported parity value '4'.", 353, "ApplyParity"}},
};

VelCommon::SerialPortSettings SettingsOf(Input const& in)
{
    VelCommon::SerialPortSettings settings;
    // Zeroed first so that a field not assigned below still has a known value.
    std::memset(&settings, 0, sizeof(settings));
    std::strcpy(settings.PortName, "/dev/cu.test");
    settings.ByteSize = 1;
    // The casts pass the row's number through unchanged, which is how unsupported values reach the
    // port's own checks.
    settings.BaudRate = static_cast<VelCommon::SerialPortBaudRate>(in.baudRate);
    settings.DataBits = static_cast<VelCommon::SerialPortDataBits>(in.dataBits);
    settings.Parity = static_cast<VelCommon::SerialPortParity>(in.parity);
    settings.StopBits = static_cast<VelCommon::SerialPortStopBits>(in.stopBits);
    settings.FlowControl = static_cast<VelCommon::SerialPortFlowControl>(in.flowControl);
    return settings;
}

// True only when all the given bits are set, so CREAD | CLOCAL needs both. A false result for a
// combined mask does not mean that all its bits are clear, which is why the raw mode checks
// compare the masked value with 0 instead.
bool Has(tcflag_t flags, tcflag_t bits)
{
    return (flags & bits) == bits;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TermiosCase. Failures then show the label instead of a dump of the bytes.
void PrintTo(TermiosCase const& c, std::ostream* os)
{
    *os << c.label;
}

class ComposeTermios : public ::testing::TestWithParam<TermiosCase> {};

TEST_P(ComposeTermios, SetsEveryFlagOrRefusesTheFirstBadValue)
{
    TermiosCase const& c = GetParam();
    // Start from a record with every bit set, as a cooked, echoing, parity
    // checking terminal would be at worst: what the port does not set on
    // purpose must be cleared.
    termios attributes;
    // This also fills the control characters with 255, so VMIN and VTIME read 0 below only if the
    // port writes them.
    std::memset(&attributes, 0xFF, sizeof(attributes));

    // A null message marks an accepted row. For the others only the exception is checked, not what
    // the refused call left in the record.
    if (c.refusal.message != nullptr) {
        try {
            MacOsComPort::ComposeTermiosSettings(attributes, SettingsOf(c.input), c.input.timeoutMs);
            FAIL() << "expected a refusal";
        } catch (VelTransport::TransportException const& e) {
            EXPECT_EQ(e.GetMessage(), c.refusal.message);
            EXPECT_EQ(e.GetFile(), "MacOsComPort");
            EXPECT_EQ(e.GetLine(), c.refusal.line);
            EXPECT_EQ(e.GetFunction(), c.refusal.function);
        }
        return;
    }

    // The record cannot show a custom rate by itself: 9600 and 14400 both leave B9600 there, and
    // only the returned flag tells them apart.
    bool const custom = MacOsComPort::ComposeTermiosSettings(attributes, SettingsOf(c.input), c.input.timeoutMs);
    Expected const& x = c.expected;
    EXPECT_EQ(custom, x.custom);
    EXPECT_EQ(cfgetospeed(&attributes), x.speed);
    EXPECT_EQ(cfgetispeed(&attributes), x.speed);

    // CS8 has all the CSIZE bits set, just like the starting record, so it is the rows for five to
    // seven bits that show the old size being cleared before the new one goes in.
    EXPECT_EQ(attributes.c_cflag & CSIZE, x.characterSize);
    // CREAD enables the receiver and CLOCAL ignores the modem control lines. Both are set at the
    // start and must survive.
    EXPECT_TRUE(Has(attributes.c_cflag, CREAD | CLOCAL));
    EXPECT_EQ(Has(attributes.c_cflag, CSTOPB), x.twoStopBits);
    EXPECT_EQ(Has(attributes.c_cflag, PARENB), x.parity);
    // Input checking has to follow parity generation: with INPCK left on and parity off, the two
    // halves of the setting would disagree.
    EXPECT_EQ(Has(attributes.c_iflag, INPCK), x.parity);
    if (x.parity) {
        EXPECT_EQ(Has(attributes.c_cflag, PARODD), x.oddParity);
    }
    // IXON covers output and IXOFF input, so software flow control needs both. IXANY stays off in
    // all cases, since it would let any received character restart stopped output.
    EXPECT_EQ(Has(attributes.c_iflag, IXON), x.xonXoff);
    EXPECT_EQ(Has(attributes.c_iflag, IXOFF), x.xonXoff);
    EXPECT_FALSE(Has(attributes.c_iflag, IXANY));
    EXPECT_EQ(Has(attributes.c_cflag, CRTSCTS), x.rtsCts);

    // Raw mode: no line editing, echo, signals or output processing.
    EXPECT_EQ(attributes.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(attributes.c_oflag & OPOST, 0u);
    // These flags would change or drop bytes of a binary reply: ISTRIP turns 0x90 into 0x10, and
    // ICRNL turns 0x0D into 0x0A.
    EXPECT_EQ(attributes.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | IGNBRK | PARMRK), 0u);

    // With VMIN at 0 a read returns as soon as a byte is there or when VTIME runs out, so silence
    // cannot block it forever. If VTIME is 0 too, it returns at once.
    EXPECT_EQ(attributes.c_cc[VMIN], 0);
    EXPECT_EQ(attributes.c_cc[VTIME], x.vtime);
}

// The label becomes the last part of the test name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, ComposeTermios, ::testing::ValuesIn(kCases),
                         [](auto const& info) { return std::string(info.param.label); });

// A null path selects the refusal branch, which uses message and line; accepted rows leave those
// two at null and 0.
struct PathCase {
    char const* label;
    char const* name;
    char const* path;    // nullptr: refused
    char const* message; // when refused
    int line;
};

// Only the prefix "/dev/tty." with its dot is rewritten, so "/dev/ttyUSB0" passes unchanged. On
// macOS opening a tty. device can wait for carrier detect, while its cu. twin opens without
// waiting. An empty name has its own message, separate from the one for names outside "/dev/".
PathCase const kPathCases[] = {
    {"TtyBecomesCallout", "/dev/tty.usbserial-1410", "/dev/cu.usbserial-1410", nullptr, 0},
    {"CalloutUnchanged", "/dev/cu.usbmodem1101", "/dev/cu.usbmodem1101", nullptr, 0},
    {"BareTtyPrefix", "/dev/tty.", "/dev/cu.", nullptr, 0},
    {"TtyWithoutDotUnchanged", "/dev/ttyUSB0", "/dev/ttyUSB0", nullptr, 0},
    {"PtsUnchanged", "/dev/pts/3", "/dev/pts/3", nullptr, 0},
    {"Empty", "", nullptr, "Serial port name cannot be empty.", 244},
    {"WindowsName", "COM3", nullptr,
     "Received serial port name 'COM3' must be a device path such as '/dev/cu.usbmodem1101' or "
     "'/dev/tty.usbserial-1410'.",
     259},
    {"NoDevPrefix", "tty.usbserial", nullptr,
     "Received serial port name 'tty.usbserial' must be a device path such as '/dev/cu.usbmodem1101' or "
     "'/dev/tty.usbserial-1410'.",
     259},
    {"DevWithoutSlash", "/dev", nullptr,
     "Received serial port name '/dev' must be a device path such as '/dev/cu.usbmodem1101' or "
     "'/dev/tty.usbserial-1410'.",
     259},
};

void PrintTo(PathCase const& c, std::ostream* os)
{
    *os << c.label;
}

class PortNameToDevicePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(PortNameToDevicePath, MapsOrRefuses)
{
    PathCase const& c = GetParam();
    if (c.path != nullptr) {
        EXPECT_EQ(MacOsComPort::PortNameToDevicePath(c.name), c.path);
        return;
    }
    // Both kinds of refusal must come from PortNameToDevicePath itself; the line tells them apart,
    // 244 for an empty name and 259 for a wrong prefix.
    try {
        MacOsComPort::PortNameToDevicePath(c.name);
        FAIL() << "expected a refusal";
    } catch (VelTransport::TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_EQ(e.GetFile(), "MacOsComPort");
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetFunction(), "PortNameToDevicePath");
    }
}

// The same naming rule applies here: two rows with one label would clash.
INSTANTIATE_TEST_SUITE_P(Names, PortNameToDevicePath, ::testing::ValuesIn(kPathCases),
                         [](auto const& info) { return std::string(info.param.label); });

} // namespace
