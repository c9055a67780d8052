/*
 * Drives a serial port through termios: Configure opens the device and sets up the line, Send
 * writes one command, Receive gathers the reply in short rounds, and Close gives the descriptor
 * up. The descriptor and the timeout are kept in an Impl record, and Send and Receive throw while
 * no port is open. A Receive belongs after its Send, because Send discards input that is still
 * queued. System failures become a TransportException whose text comes from errno, so that text
 * must be read before another call changes it.
 */
#include "transport/MacOsComPort.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include <fmt/format.h>

#include "transport/SerialLineSpeed.h"
#include "transport/TransportException.h"

namespace VelTransport {

namespace {

constexpr char const* kFile = "MacOsComPort";
constexpr size_t kReadBufferSize = 2048;
// A reply or stale input beyond this is not collected further.
constexpr size_t kCollectLimit = 65535;
// Sleep budget of one receive window.
constexpr int kReceiveBudgetMs = 100;
// Longest pause between reads once a reply has started to arrive.
constexpr int kBurstPauseMs = 10;
// PortNameToDevicePath replaces this prefix with "/dev/cu.".
constexpr char const* kCalloutPrefix = "/dev/tty.";

// Signals must not turn into failures of a serial exchange.
ssize_t ReadRetrying(int descriptor, uint8_t* buffer, size_t size)
{
    ssize_t count;
    do {
        count = read(descriptor, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

ssize_t WriteRetrying(int descriptor, uint8_t const* bytes, size_t size)
{
    ssize_t count;
    do {
        count = write(descriptor, bytes, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

int DrainRetrying(int descriptor)
{
    int result;
    do {
        result = tcdrain(descriptor);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Rates set through their speed constant; every other rate is a custom speed.
bool IsStandardRate(uint32_t rate)
{
    // The list does not hold every rate that termios has a constant for: 38400 is not in it and so
    // takes the custom path.
    switch (rate) {
    case 9600:
    case 14400:
    case 19200:
    case 57600:
    case 115200:
    case 230400:
        return true;
    default:
        return false;
    }
}

// Sleeps one pause of the receive window and returns what it counts against
// the budget: a pause of 0 or less still counts 1, so the window always ends.
int Pause(int milliseconds)
{
    // With a timeout of 0, a Receive that gets no answer reads 100 times before these counts of 1
    // use up the budget of 100.
    if (milliseconds < 1) {
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return milliseconds;
}

} // namespace

// A descriptor of -1 means that the port is closed. The timeout outlives Close and has two uses:
// it gives the VTIME of the line, and it is the pause between reads while no byte has arrived.
struct MacOsComPort::Impl {
    int descriptor = -1;
    int timeoutMs = 25;
};

MacOsComPort::MacOsComPort()
    : impl_(std::make_unique<Impl>())
{
}

MacOsComPort::~MacOsComPort()
{
    try {
        Close();
    } catch (...) {
    }
}

// The moved-from port receives a fresh record instead of a null pointer, so its methods can still
// be called and find a closed port. Allocating that record can throw, so unlike the move
// assignment this constructor is not noexcept.
MacOsComPort::MacOsComPort(MacOsComPort&& other)
    : SerialPortWrapper()
    , impl_(std::exchange(other.impl_, std::make_unique<Impl>()))
{
}

MacOsComPort& MacOsComPort::operator=(MacOsComPort&& other) noexcept
{
    // Without this test, assigning a port to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        Close();
        // The other port keeps this port's record, now closed.
        std::swap(impl_, other.impl_);
    }
    return *this;
}

void MacOsComPort::Configure(VelCommon::SerialPortSettings const& settings, int timeoutMs)
{
    // The timeout is stored and the old port closed before anything can fail, so a Configure that
    // throws leaves the port closed but with the new timeout.
    impl_->timeoutMs = timeoutMs;
    Close();

    std::string const portName = VelCommon::BoundedText(settings.PortName);
    std::string const devicePath = PortNameToDevicePath(portName);

    int descriptor;
    do {
        // O_NONBLOCK keeps the open from waiting for a carrier signal, O_NOCTTY keeps the port
        // from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of
        // programs started later.
        descriptor = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0 && isatty(descriptor) == 0) {
        // Only a terminal can take the line settings; isatty has set errno.
        int const error = errno;
        // Closing may change errno, so the saved value is put back for the message below.
        close(descriptor);
        descriptor = -1;
        errno = error;
    }
    if (descriptor < 0) {
        throw TransportException(
            fmt::format("Invalid serial port handle received for port name '{}' ('{}'). System message: '{}'",
                        portName, devicePath, SystemErrorText()),
            kFile, 63, "Configure");
    }

    // Until all steps have succeeded the descriptor is known only to this local variable, so the
    // handler below has to close it or it would leak. The exception text is complete by then, so
    // that close cannot spoil it.
    try {
        ApplyTermiosSettings(descriptor, settings, timeoutMs);

        // The non-blocking flag was needed only for the open. Once it is cleared, VTIME decides
        // how long a read waits and a write waits until the driver takes the bytes.
        int const flags = fcntl(descriptor, F_GETFL);
        if (flags < 0) {
            throw TransportException(
                fmt::format("Unable to get serial port flags. System message: '{}'", SystemErrorText()), kFile, 74,
                "Configure");
        }
        if (fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            throw TransportException(
                fmt::format("Unable to configure serial port blocking mode. System message: '{}'", SystemErrorText()),
                kFile, 79, "Configure");
        }

        if (tcflush(descriptor, TCIOFLUSH) != 0) {
            throw TransportException(
                fmt::format("Unable to purge serial port buffers. System message: '{}'", SystemErrorText()), kFile,
                85, "Configure");
        }

        // Whatever the reader still sends from before is not an answer to us.
        std::array<uint8_t, kReadBufferSize> buffer;
        size_t total = 0;
        // Stops at the first read that brings nothing, an error included. The limit keeps a device
        // that never stops sending from holding Configure here: with full buffers of 2048 bytes,
        // the loop ends after 32 reads.
        while (total <= kCollectLimit) {
            ssize_t const count = ReadRetrying(descriptor, buffer.data(), buffer.size());
            if (count <= 0) {
                break;
            }
            total += static_cast<size_t>(count);
        }
    } catch (...) {
        close(descriptor);
        throw;
    }
    impl_->descriptor = descriptor;
}

void MacOsComPort::SetReceiveTimeout(int milliseconds)
{
    // On a closed port this is all that happens, and the next Configure replaces the value with
    // its own argument.
    impl_->timeoutMs = milliseconds;
    int const descriptor = impl_->descriptor;
    if (descriptor < 0) {
        return;
    }
    termios attributes{};
    if (tcgetattr(descriptor, &attributes) != 0) {
        throw TransportException(
            fmt::format("Unable to get serial port timeout configuration. System message: '{}'", SystemErrorText()),
            kFile, 113, "SetReceiveTimeout");
    }
    // With VMIN at 0 a read returns as soon as any byte is there, or with a count of 0 once VTIME
    // tenths of a second have passed. A VTIME of 0 makes it return at once.
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = ReadTimeoutTenths(milliseconds);
    if (tcsetattr(descriptor, TCSANOW, &attributes) != 0) {
        throw TransportException(
            fmt::format("Unable to set serial port timeout configuration. System message: '{}'", SystemErrorText()),
            kFile, 122, "SetReceiveTimeout");
    }
}

void MacOsComPort::Send(std::vector<uint8_t> const& bytes)
{
    int const descriptor = impl_->descriptor;
    if (descriptor < 0) {
        throw TransportException("Cannot send data through unopened serial port. Must Configure() port first.", kFile,
                                 130, "Send");
    }
    // Returning before the flush means that an empty send leaves queued input untouched.
    if (bytes.empty()) {
        return;
    }
    // A reply that came after an earlier receive window closed is still
    // queued; it must not be read as the answer to this command.
    if (tcflush(descriptor, TCIFLUSH) != 0) {
        throw TransportException(
            fmt::format("Unable to purge serial port buffers. System message: '{}'", SystemErrorText()), kFile, 136,
            "Send");
    }
    ssize_t const written = WriteRetrying(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
        throw TransportException(
            fmt::format("Failed to transmit over serial port. System message: '{}'", SystemErrorText()), kFile, 142,
            "Send");
    }
    // A short write is not continued but reported as a failure, although the first part of the
    // command may already have gone out.
    if (static_cast<size_t>(written) != bytes.size()) {
        throw TransportException(fmt::format("Failed to transmit over serial port. Only {} of {} bytes were written.",
                                             written, bytes.size()),
                                 kFile, 152, "Send");
    }
    // Waits until the bytes have left the port, so the time window of a following Receive is not
    // spent on the command's own transmission.
    if (DrainRetrying(descriptor) != 0) {
        throw TransportException(
            fmt::format("Failed to flush serial port transmit buffer. System message: '{}'", SystemErrorText()), kFile,
            158, "Send");
    }
}

// Each round reads once and then pauses. Before the first byte the pause is the full timeout;
// after it the pause is at most 10 ms, and a round that adds nothing marks the end of the reply.
// No answer at all is not an error and gives an empty vector. The budget counts the pauses only,
// so time spent waiting inside a read comes on top.
std::vector<uint8_t> MacOsComPort::Receive()
{
    int const descriptor = impl_->descriptor;
    if (descriptor < 0) {
        throw TransportException("Cannot receive data through unopened serial port. Must Configure() port first.",
                                 kFile, 167, "Receive");
    }
    int const timeoutMs = impl_->timeoutMs;
    std::vector<uint8_t> result;
    size_t previousSize = 0;
    int slept = 0;
    std::array<uint8_t, kReadBufferSize> buffer;
    for (;;) {
        // Tested before the read, so the result can pass the limit by up to one buffer and reach
        // 65535 + 2048 = 67583 bytes.
        if (result.size() > kCollectLimit) {
            return result;
        }
        ssize_t const count = ReadRetrying(descriptor, buffer.data(), buffer.size());
        if (count < 0) {
            throw TransportException(
                fmt::format("Failed to receive bytes on serial port. System message: '{}'", SystemErrorText()), kFile,
                197, "Receive");
        }
        // A count of 0 inserts nothing, and the size comparison below takes that unchanged size as
        // silence.
        result.insert(result.end(), buffer.begin(), buffer.begin() + count);

        if (result.empty()) {
            // With the default timeout of 25, a silent device is read four times: the pauses add
            // up to 25, 50, 75 and 100, which reaches the budget.
            slept += Pause(timeoutMs);
            previousSize = 0;
        } else {
            // If the first read brings three bytes and the second none, both sizes are 3 and the
            // reply is returned after a single pause of at most 10 ms.
            if (result.size() == previousSize) {
                return result;
            }
            previousSize = result.size();
            slept += Pause(std::min(timeoutMs, kBurstPauseMs));
        }
        // A reply still arriving when the budget runs out is returned as far as it has come, which
        // with pauses of 10 ms is after ten rounds. Later bytes stay queued until the next Receive
        // reads them or the next Send discards them.
        if (slept >= kReceiveBudgetMs) {
            return result;
        }
    }
}

void MacOsComPort::Close()
{
    if (impl_->descriptor >= 0) {
        close(impl_->descriptor);
        // Without this reset a second Close would close the same number again, which the system
        // may have given to another file by then.
        impl_->descriptor = -1;
    }
}

std::string MacOsComPort::PortNameToDevicePath(std::string const& name)
{
    if (name.empty()) {
        throw TransportException("Serial port name cannot be empty.", kFile, 244, "PortNameToDevicePath");
    }
    if (name.compare(0, 5, "/dev/") != 0) {
        throw TransportException(fmt::format("Received serial port name '{}' must be a device path such as "
                                             "'/dev/cu.usbmodem1101' or '/dev/tty.usbserial-1410'.",
                                             name),
                                 kFile, 259, "PortNameToDevicePath");
    }
    std::string const calloutPrefix = kCalloutPrefix;
    // On macOS, opening a tty device waits for a carrier signal while its cu counterpart does not.
    // "/dev/tty.usbserial-1410" becomes "/dev/cu.usbserial-1410"; other paths under /dev/ are
    // returned unchanged.
    if (name.compare(0, calloutPrefix.size(), calloutPrefix) == 0) {
        return fmt::format("/dev/cu.{}", name.substr(calloutPrefix.size()));
    }
    return name;
}

void MacOsComPort::ApplyCustomBaudRate(int descriptor, uint32_t rate)
{
    if (!SetCustomLineSpeed(descriptor, rate)) {
        throw TransportException(fmt::format("Unable to set serial port baud rate '{}'. System message: '{}'", rate,
                                             SystemErrorText()),
                                 kFile, 290, "ApplyCustomBaudRate");
    }
}

tcflag_t MacOsComPort::DataBitsToFlag(VelCommon::SerialPortDataBits dataBits)
{
    struct Entry {
        VelCommon::SerialPortDataBits dataBits;
        tcflag_t flag;
    };
    // These flags are values of one shared field and not separate bits, so ComposeTermiosSettings
    // clears CSIZE before it adds one of them.
    static Entry const kTable[] = {
        {VelCommon::SerialPortDataBits::Five, CS5},
        {VelCommon::SerialPortDataBits::Six, CS6},
        {VelCommon::SerialPortDataBits::Seven, CS7},
        {VelCommon::SerialPortDataBits::Eight, CS8},
    };
    for (Entry const& entry : kTable) {
        if (entry.dataBits == dataBits) {
            return entry.flag;
        }
    }
    throw TransportException(
        fmt::format("Unsupported data bits value '{}'.", static_cast<unsigned>(dataBits)), kFile, 306,
        "DataBitsToFlag");
}

void MacOsComPort::ApplyStopBits(termios& attributes, VelCommon::SerialPortStopBits stopBits)
{
    switch (stopBits) {
    case VelCommon::SerialPortStopBits::One:
        attributes.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        return;
    case VelCommon::SerialPortStopBits::Two:
        attributes.c_cflag |= CSTOPB;
        return;
    // Termios has a single bit for stop bits, which chooses between one and two, so one and a half
    // cannot be expressed and is refused.
    case VelCommon::SerialPortStopBits::OnePointFive:
        throw TransportException("Unsupported stop bits value 'OnePointFive'.", kFile, 325, "ApplyStopBits");
    default:
        throw TransportException(
            fmt::format("Unsupported stop bits value '{}'.", static_cast<unsigned>(stopBits)), kFile, 329,
            "ApplyStopBits");
    }
}

void MacOsComPort::ApplyParity(termios& attributes, VelCommon::SerialPortParity parity)
{
    switch (parity) {
    case VelCommon::SerialPortParity::None:
        // PARODD can stay as it is, because it has no effect while PARENB is off.
        attributes.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        attributes.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        return;
    case VelCommon::SerialPortParity::Odd:
        attributes.c_cflag |= PARENB | PARODD;
        attributes.c_iflag |= INPCK;
        return;
    case VelCommon::SerialPortParity::Even:
        attributes.c_cflag |= PARENB;
        attributes.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        attributes.c_iflag |= INPCK;
        return;
    default:
        throw TransportException(fmt::format("Unsupported parity value '{}'.", static_cast<unsigned>(parity)),
                                 kFile, 353, "ApplyParity");
    }
}

void MacOsComPort::ApplyFlowControl(termios& attributes, VelCommon::SerialPortFlowControl flowControl)
{
    // Both kinds of flow control are switched off first, so each case only adds what it needs and
    // nothing from the port's earlier use remains.
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    switch (flowControl) {
    case VelCommon::SerialPortFlowControl::None:
        return;
    case VelCommon::SerialPortFlowControl::XonXoff:
        attributes.c_iflag |= IXON | IXOFF;
        return;
    // Termios has no DTR/DSR line discipline: DtrDsr means hardware
    // handshake, the same as RtsCts.
    case VelCommon::SerialPortFlowControl::RtsCts:
    case VelCommon::SerialPortFlowControl::DtrDsr:
        attributes.c_cflag |= CRTSCTS;
        return;
    case VelCommon::SerialPortFlowControl::XonXoffRtsCts:
    case VelCommon::SerialPortFlowControl::XonXoffDtrDsr:
        attributes.c_iflag |= IXON | IXOFF;
        attributes.c_cflag |= CRTSCTS;
        return;
    default:
        throw TransportException(
            fmt::format("Unsupported flow control value '{}'.", static_cast<unsigned>(flowControl)), kFile, 393,
            "ApplyFlowControl");
    }
}

cc_t MacOsComPort::ReadTimeoutTenths(int timeoutMs)
{
    // The division rounds down: 25 ms gives 0, so reads return at once and the waiting is left to
    // the pauses in Receive, while 250 ms gives 2. The cap of 255 is the largest value that fits
    // the one-byte field, reached from 25500 ms on.
    if (timeoutMs < 1) {
        return 0;
    }
    return static_cast<cc_t>(std::min(timeoutMs / 100, 255));
}

// Changes only the structure it is given, so an unsupported setting throws before the port itself
// has been altered. The result is true when the caller still has to set the real rate after
// applying the structure.
bool MacOsComPort::ComposeTermiosSettings(termios& attributes, VelCommon::SerialPortSettings const& settings,
                                          int timeoutMs)
{
    // This comes first because it selects 8 data bits without parity itself and would undo the
    // choices made below.
    cfmakeraw(&attributes);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    // CREAD turns the receiver on, and CLOCAL makes the port ignore the modem status lines, so a
    // device without a carrier signal can still be used.
    attributes.c_cflag |= CREAD | CLOCAL;
    attributes.c_cflag |= DataBitsToFlag(settings.DataBits);
    ApplyStopBits(attributes, settings.StopBits);
    ApplyParity(attributes, settings.Parity);
    ApplyFlowControl(attributes, settings.FlowControl);
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = ReadTimeoutTenths(timeoutMs);

    uint32_t const rate = static_cast<uint32_t>(settings.BaudRate);
    unsigned long speed = 0;
    // A listed rate also counts as custom when StandardSpeedConstant finds no constant for it.
    // Unlisted rates are not looked up at all.
    bool const custom = !(IsStandardRate(rate) && StandardSpeedConstant(rate, speed));
    if (custom) {
        // A speed the driver surely takes, until the real rate is set.
        speed = B9600;
    }
    cfsetispeed(&attributes, static_cast<speed_t>(speed));
    cfsetospeed(&attributes, static_cast<speed_t>(speed));
    return custom;
}

void MacOsComPort::ApplyTermiosSettings(int descriptor, VelCommon::SerialPortSettings const& settings, int timeoutMs)
{
    // Starting from the driver's current attributes lets the fields that are not composed here
    // keep their values.
    termios attributes{};
    if (tcgetattr(descriptor, &attributes) != 0) {
        throw TransportException(
            fmt::format("Unable to get serial port settings. System message: '{}'", SystemErrorText()), kFile, 420,
            "ApplyTermiosSettings");
    }
    bool const custom = ComposeTermiosSettings(attributes, settings, timeoutMs);
    if (tcsetattr(descriptor, TCSANOW, &attributes) != 0) {
        throw TransportException(
            fmt::format("Unable to configure serial port settings. System message: '{}'", SystemErrorText()), kFile,
            451, "ApplyTermiosSettings");
    }
    // This has to follow tcsetattr, which would otherwise put the line back to the temporary 9600.
    // For 38400 the line is first set to 9600 and then to its real rate.
    if (custom) {
        ApplyCustomBaudRate(descriptor, static_cast<uint32_t>(settings.BaudRate));
    }
}

std::string MacOsComPort::SystemErrorText()
{
    // Uses errno as it stands at this moment, so nothing that may change it can run between the
    // failing call and this one.
    return std::generic_category().message(errno);
}

} // namespace VelTransport
