/*
 * Opens a HID reader and exchanges reports with it through one owned device wrapper. The
 * constructor only records how to find the reader; init creates the wrapper and retries
 * AttemptOpen until it succeeds or the attempts run out. transmit and receive refuse to work until
 * init has set the connected flag. Both put the report ID in front of the data on the device side
 * and keep it out of the payloads that callers see.
 */
#include "transport/UsbHidTransport.h"

#include <climits>
#include <stdexcept>

#include <fmt/format.h>

#include "common/LogManager.h"
#include "transport/TransportException.h"
#include "transport/TransportLogText.h"
#include "transport/WideText.h"

namespace VelTransport {

namespace {
auto& logger = GetLogManager(false, true);

constexpr char const* kChannel = "TRANSPORT";
constexpr int kPauseAfterFailedAttemptMs = 500;
constexpr uint8_t kOutputReportType = 2;
} // namespace

UsbHidTransport::UsbHidTransport(VelCommon::ReaderDefinition const& definition)
    : Transport(definition)
{
    // Checked before any field is filled, so an object of this type exists only for the two
    // protocols it carries.
    if (definition.ProtocolType != VelCommon::ProtocolType::FeatureReport &&
        definition.ProtocolType != VelCommon::ProtocolType::Kly36) {
        throw TransportException("Incompatible protocol type for UsbHidTransport", "UsbHidTransport", 40,
                                 "UsbHidTransport");
    }
    vendorId_ = definition.DeviceId.VendorId;
    productId_ = definition.DeviceId.ProductId;
    std::string const serialNumber = VelCommon::BoundedText(definition.DeviceId.SerialNumber);
    if (!serialNumber.empty()) {
        // The flag is set apart from the converted text so that AttemptOpen can tell "no serial
        // number given" from "given but not convertible".
        hasSerialNumber_ = true;
        serialNumber_ = WideFromNarrow(serialNumber);
    }
    std::string const busPath = VelCommon::BoundedText(definition.DeviceId.UsbPath);
    if (!busPath.empty()) {
        hasBusPath_ = true;
        busPath_ = WideFromNarrow(busPath);
        // A bus path takes precedence: when one is present, the vendor, product and serial number
        // are stored but not used for opening.
        connectMode_ = kByBusPath;
    } else {
        // This mode is also chosen when there is no serial number; the device is then opened by
        // vendor and product with a null serial.
        connectMode_ = kBySerialNumber;
    }
}

UsbHidTransport::~UsbHidTransport()
{
    try {
        LogTrace(logger, kChannel, "Deconstructing UsbHidTransport");
    } catch (...) {
        // A destructor must not throw because a log line could not be written.
    }
    try {
        CloseDevice();
    } catch (...) {
        // Closing cannot be retried from here; the handle is given up.
    }
}

// Does nothing when there is no wrapper, so init can call it twice in a row and the destructor can
// call it after a failed or missing init.
void UsbHidTransport::CloseDevice()
{
    if (device_) {
        device_->Close();
        device_.reset();
    }
}

void UsbHidTransport::init(uint32_t retryCount)
{
    if (connected_) {
        LogTrace(logger, kChannel, "Transport already connected. Closing and reopening.");
        CloseDevice();
        // Cleared before the new attempts, so if all of them fail, transmit and receive throw
        // instead of using a device that is not open.
        connected_ = false;
    }
    // A failed earlier init may have left an unopened wrapper; it is replaced.
    CloseDevice();
    device_ = std::make_unique<HidDevice>();

    // A count above INT_MAX is a negative count that became unsigned on its way
    // here; it means no attempt rather than billions of them.
    uint32_t const attempts = retryCount > static_cast<uint32_t>(INT_MAX) ? 0 : retryCount;
    // Counting starts at 1, so 0 attempts skips the loop and goes straight to the exception below.
    for (uint32_t attempt = 1; attempt <= attempts; ++attempt) {
        try {
            AttemptOpen();
            connected_ = true;
            // Success on the first attempt logs 0 retries, success on the third logs 2.
            LogInfo(logger, kChannel, fmt::format("Connected to reader after {} retries.", attempt - 1));
            return;
        } catch (std::runtime_error const& error) {
            // Only the first failure is logged, which keeps a long series of attempts from filling
            // the log with the same error.
            if (attempt == 1) {
                LogDebug(logger, kChannel,
                         fmt::format("Retrying to connect to the reader. Is it an KLY36? Will retry up to {} times.",
                                     attempts));
                LogWarn(logger, kChannel, fmt::format("(Attempt {}) Library error was: {}", attempt, error.what()));
            }
            // The pause follows each failed attempt, including the last: with 3 attempts, init
            // pauses three times, 1500 ms in total, before it throws.
            delay_.DelayMilliseconds(kPauseAfterFailedAttemptMs);
        }
    }
    throw TransportException(fmt::format("Unable to connect to the reader after {} attempts", attempts),
                             "UsbHidTransport", 60, "init");
}

// Makes a single attempt on the wrapper that init has put in device_, which must exist before this
// runs. Returning normally means the device is open; each failure leaves as an exception, and init
// decides whether to try again. It does not set the connected flag itself.
void UsbHidTransport::AttemptOpen()
{
    switch (connectMode_) {
    case kBySerialNumber: {
        // Logged as converted back from the device layer's text, so a text that
        // is not valid in the locale shows as empty rather than as raw bytes.
        std::string const serialText = serialNumber_ ? NarrowFromWide(serialNumber_->c_str()) : std::string();
        LogTrace(logger, kChannel,
                 fmt::format("Attempting to open device with VID: {:04x} PID: {:04x} Serial: {}", vendorId_,
                             productId_, serialText));
        if (hasSerialNumber_ && !serialNumber_) {
            // Opening without the serial number would take whichever reader of
            // that model comes first.
            throw std::runtime_error(fmt::format(
                "Unable to Open device {:04x}:{:04x}. The serial number is not valid text in the current locale",
                vendorId_, productId_));
        }
        // A null serial number is passed only when the definition had none, because the check
        // above has already stopped an unconvertible one.
        device_->Open(vendorId_, productId_, serialNumber_ ? serialNumber_->c_str() : nullptr);
        return;
    }
    case kByBusPath: {
        std::string const busPathText = busPath_ ? NarrowFromWide(busPath_->c_str()) : std::string();
        LogTrace(logger, kChannel, fmt::format("Attempting to open device at USB bus path: {}", busPathText));
        // Without this check an unconvertible path would reach the device layer as an empty text,
        // and the error would no longer name the cause.
        if (hasBusPath_ && !busPath_) {
            throw std::runtime_error("Unable to open device at USB bus path: the path is not valid text in the "
                                     "current locale");
        }
        device_->OpenUsbBusPath(busPathText);
        return;
    }
    default:
        break;
    }
    throw TransportException(
        "No valid connect type was determined. A device path, or a vid/pid/serialnumber combination is required.",
        "UsbHidTransport", 91, "AttemptOpen");
}

// Sends the report ID and the payload as one report. The payload is copied, not changed, and
// logging happens only after the send call has returned, so a send that throws leaves no
// "Transmitted" line.
void UsbHidTransport::transmit(TransportPayload& payload)
{
    if (!connected_) {
        throw TransportException("Cannot transmit data. Transport is not connected. Call init() first.",
                                 "UsbHidTransport", 116, "transmit");
    }
    std::vector<uint8_t> buffer;
    buffer.reserve(payload.data.size() + 1);
    // The report ID has to be the first byte hidapi receives, so 8 payload bytes become a 9-byte
    // buffer, and the log lines count 9.
    buffer.push_back(reportId_);
    buffer.insert(buffer.end(), payload.data.begin(), payload.data.end());
    if (payload.reportType == kOutputReportType) {
        device_->SendOutputReport(buffer.data(), buffer.size());
    } else {
        device_->SendFeatureReport(buffer.data(), buffer.size());
    }
    // Returning here avoids formatting the dumps, which would cost time on each exchange even with
    // tracing off.
    if (!IsTransportTraceEnabled()) {
        return;
    }
    // This test must stay ahead of both dumps, since the hexadecimal and the ASCII line would each
    // reveal the key bytes.
    if (payload.secret) {
        LogTrace(logger, kChannel, fmt::format("Transmitted {} bytes: [withheld]", buffer.size()));
        return;
    }
    LogTrace(logger, kChannel, fmt::format("Transmitted {} bytes: [{}]", buffer.size(), HexByteList(buffer, ", ")));
    LogTrace(logger, kChannel, fmt::format("ASCII => [{}]", AsciiText(buffer)));
}

// Asks for one feature report of payload.length bytes plus the report ID, and returns it without
// the ID. The payload's data is not touched; only its length and secret flag matter here.
std::vector<uint8_t> UsbHidTransport::receive(TransportPayload& payload)
{
    if (!connected_) {
        throw TransportException("Cannot receive data. Transport is not connected. Call init() first.",
                                 "UsbHidTransport", 144, "receive");
    }
    if (IsTransportTraceEnabled()) {
        LogTrace(logger, kChannel, fmt::format("Receive will attempt to read {} bytes", payload.length));
    }
    // Byte 0 carries the report ID. A report shorter than asked is refused:
    // padding it would hand the command zeros as if the reader had sent them.
    std::vector<uint8_t> buffer(static_cast<size_t>(payload.length) + 1, 0);
    // hidapi reads the wanted report ID from byte 0 of the buffer, so it must be set before the
    // call.
    buffer[0] = reportId_;
    int const received = device_->GetFeatureReport(buffer.data(), buffer.size());
    if (received >= 0 && static_cast<size_t>(received) < buffer.size()) {
        // The received count includes the report ID. With a length of 64 the buffer holds 65
        // bytes; if 33 arrive, the message says 32 of 64. A count of 0 is kept apart so that the
        // subtraction cannot wrap around.
        size_t const delivered = received > 0 ? static_cast<size_t>(received) - 1 : 0;
        throw TransportException(fmt::format("Short feature report: received {} of {} bytes", delivered, payload.length),
                                 "UsbHidTransport", 152, "receive");
    }
    // Skips the report ID, so the result has payload.length elements, and is empty for a length of
    // 0.
    std::vector<uint8_t> result(buffer.begin() + 1, buffer.end());
    if (IsTransportTraceEnabled()) {
        if (payload.secret) {
            LogTrace(logger, kChannel, fmt::format("Received {} bytes: [withheld]", result.size()));
        } else {
            LogTrace(logger, kChannel, fmt::format("Received {} bytes: [{}]", result.size(), HexByteList(result, ",")));
        }
    }
    return result;
}

} // namespace VelTransport
