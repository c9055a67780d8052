/*
 * Drives a serial port on behalf of the command layer and traces the traffic. The constructor only
 * stores the port and settings; init configures the port, and until that succeeds transmit and
 * receive throw. The initialised_ flag carries this state and also decides whether a new receive
 * delay goes straight to the port and whether destruction closes it. Delays pass through
 * ToPortTimeout on their way to the port.
 */
#include "transport/SerialTransport.h"

#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "common/LogManager.h"
#include "transport/MacOsComPort.h"
#include "transport/TransportException.h"
#include "transport/TransportLogText.h"

namespace VelTransport {

namespace {
auto& logger = GetLogManager(false, true);

constexpr char const* kFile = "SerialTransport";
constexpr char const* kChannel = "TRANSPORT";
// Stands in for the bytes of a payload that carries key material.
constexpr char const* kWithheld = "[withheld]";

// The port takes its timeout as an int; a larger delay means "as long as possible".
int ToPortTimeout(uint32_t milliseconds)
{
    // Limiting before the cast keeps the result from turning negative: 3000000000 becomes
    // 2147483647.
    return static_cast<int>(std::min<uint32_t>(milliseconds, static_cast<uint32_t>(std::numeric_limits<int>::max())));
}

std::string PortNameOf(VelCommon::SerialPortSettings const& settings)
{
    return VelCommon::BoundedText(settings.PortName);
}
} // namespace

SerialTransport::SerialTransport(VelCommon::ReaderDefinition const& definition,
                                 std::unique_ptr<SerialPortWrapper> port)
    : Transport(definition)
    , port_(port ? std::move(port) : std::make_unique<MacOsComPort>())
    , settings_(definition.SerialPortSettings)
{
}

SerialTransport::~SerialTransport()
{
    // An exception leaving a destructor would end the program, so failures of logging and closing
    // are swallowed separately; a failed log call does not stop the port from being closed.
    try {
        LogTrace(logger, kChannel, "Deconstructing SerialTransport");
    } catch (...) {
    }
    if (port_) {
        if (initialised_) {
            try {
                port_->Close();
            } catch (...) {
            }
        }
        port_.reset();
    }
}

void SerialTransport::init(uint32_t retryCount)
{
    LogTrace(logger, kChannel,
             fmt::format("Retry count {} specified for SerialTransport init, but it is ignored for serial ports.",
                         retryCount));
    // Cleared first because Configure may throw, also on a second init. The transport then refuses
    // traffic instead of using a port that the failure left closed.
    initialised_ = false;
    // Uses the delay stored by then: 25 ms unless setReceiveDelay was called earlier.
    port_->Configure(settings_, ToPortTimeout(receiveDelay_));
    initialised_ = true;
    LogTrace(logger, kChannel,
             fmt::format("[SerialTransport] Serial port initialized (Port={}, Baud={}, ReceiveDelayMs={}).",
                         PortNameOf(settings_), static_cast<uint32_t>(settings_.BaudRate), receiveDelay_));
}

std::vector<uint8_t> SerialTransport::receive(TransportPayload& payload)
{
    if (!initialised_) {
        throw TransportException("[SerialTransport] Serial port not connected. Run init() first.", kFile, 44,
                                 "receive");
    }
    std::vector<uint8_t> bytes = port_->Receive();
    // The hex text is built only when tracing is on, which spares each exchange that cost. The
    // payload contributes just its secret flag here; the received bytes go to the caller through
    // the return value.
    if (IsTransportTraceEnabled()) {
        LogTrace(logger, kChannel,
                 fmt::format("[SerialTransport] Received {} bytes: {}", bytes.size(),
                             payload.secret ? std::string(kWithheld) : HexByteList(bytes, ",")));
    }
    return bytes;
}

void SerialTransport::transmit(TransportPayload& payload)
{
    if (!initialised_) {
        throw TransportException("Serial port not connected. Run init() first.", kFile, 62, "transmit");
    }
    // What is sent is the content of payload.data; payload.length appears only in the trace text.
    port_->Send(std::vector<uint8_t>(payload.data));
    if (IsTransportTraceEnabled()) {
        LogTrace(logger, kChannel,
                 fmt::format("[SerialTransport] Transmitted {} bytes: {}", payload.length,
                             payload.secret ? std::string(kWithheld) : HexByteList(payload.data, ",")));
    }
}

void SerialTransport::setReceiveDelay(uint32_t milliseconds)
{
    // Stored before the port is involved, so a delay set ahead of init is picked up by Configure.
    // If the port throws on the new value, the stored delay has already changed and the next init
    // will use it.
    Transport::setReceiveDelay(milliseconds);
    if (initialised_) {
        port_->SetReceiveTimeout(ToPortTimeout(milliseconds));
        LogTrace(logger, kChannel,
                 fmt::format("[SerialTransport] Receive delay updated to {} ms on live connection.", milliseconds));
    }
}

// Not called by init, so whoever constructs a transport directly must call this first to get these
// checks; TransportFactory does so.
void SerialTransport::validatePortSettings() const
{
    if (settings_.BaudRate == VelCommon::SerialPortBaudRate::Invalid) {
        throw TransportException("Invalid baud rate specified for SerialTransport", kFile, 98,
                                 "validatePortSettings");
    }
    if (settings_.DataBits == VelCommon::SerialPortDataBits::Invalid) {
        throw TransportException("Invalid data bits specified for SerialTransport", kFile, 102,
                                 "validatePortSettings");
    }
    if (settings_.PortName[0] == '\0') {
        throw TransportException("Port name cannot be empty for SerialTransport", kFile, 106, "validatePortSettings");
    }
    if (settings_.ByteSize <= 0) {
        throw TransportException("Byte size must be greater than 0 for SerialTransport", kFile, 110,
                                 "validatePortSettings");
    }
}

} // namespace VelTransport
