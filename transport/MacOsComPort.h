#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <termios.h>
#include <vector>

#include "ReaderDefinition.h"
#include "transport/SerialPortWrapper.h"

namespace VelTransport {

/// A POSIX terminal device driven through termios: the serial port of the
/// serial transport.
///
/// The port opens the device read-write, without becoming its controlling
/// terminal, in raw mode with the given character format, and reads with
/// VMIN 0, so a read returns at once with what is there. Receive collects a
/// reply in a quiet-time window of about 100 ms; Send first drops any input
/// still pending from an earlier exchange, so a reply that came too late is
/// never taken as the answer to the next command.
///
/// Movable, not copyable: a move hands over the open device; moving into a
/// port closes that port's device first; the moved-from port is closed.
class MacOsComPort : public SerialPortWrapper {
public:
    MacOsComPort();
    ~MacOsComPort() override;
    MacOsComPort(MacOsComPort&& other);
    MacOsComPort& operator=(MacOsComPort&& other) noexcept;

    void Configure(VelCommon::SerialPortSettings const& settings, int timeoutMs) override;
    void SetReceiveTimeout(int milliseconds) override;
    void Send(std::vector<uint8_t> const& bytes) override;
    void Close() override;
    std::vector<uint8_t> Receive() override;

    /// The device to open for a port name: "/dev/tty.X" becomes "/dev/cu.X"
    /// (the call-out device, which does not wait for carrier); other "/dev/"
    /// names are used as they are; anything else is refused.
    static std::string PortNameToDevicePath(std::string const& name);

    /// Fills the attributes from the settings without touching a device: raw
    /// mode, character size, stop bits, parity, flow control, read timing and
    /// speed. Returns true when the rate has no speed constant here; the
    /// attributes then carry 9600, and the real rate is set through
    /// ApplyCustomBaudRate once they are applied. Refused values throw.
    static bool ComposeTermiosSettings(termios& attributes, VelCommon::SerialPortSettings const& settings,
                                       int timeoutMs);
    static tcflag_t DataBitsToFlag(VelCommon::SerialPortDataBits dataBits);
    static void ApplyStopBits(termios& attributes, VelCommon::SerialPortStopBits stopBits);
    static void ApplyParity(termios& attributes, VelCommon::SerialPortParity parity);
    static void ApplyFlowControl(termios& attributes, VelCommon::SerialPortFlowControl flowControl);
    /// VTIME for a receive timeout: whole tenths of a second, at most 255.
    static cc_t ReadTimeoutTenths(int timeoutMs);
    /// The system's text for the current errno.
    static std::string SystemErrorText();

private:
    static void ApplyTermiosSettings(int descriptor, VelCommon::SerialPortSettings const& settings, int timeoutMs);
    static void ApplyCustomBaudRate(int descriptor, uint32_t rate);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace VelTransport
