#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TimeDelay.h"
#include "transport/HidDevice.h"
#include "transport/Transport.h"

namespace VelTransport {

/// Carries the FeatureReport and Kly36 protocols to a reader on USB HID.
///
/// The reader is opened by its USB bus path when the definition has one, else
/// by vendor, product and (optional) serial number. Every phrase goes out as a
/// feature report (or an output report for report type 2) behind report ID 0;
/// every reply is read as a feature report. Device-layer failures are
/// std::runtime_error with hidapi's text; the transport's own checks throw
/// TransportException. One thread at a time (see Transport).
class UsbHidTransport : public Transport {
public:
    /// Throws TransportException unless the protocol type is FeatureReport or Kly36.
    explicit UsbHidTransport(VelCommon::ReaderDefinition const& definition);
    ~UsbHidTransport() override;

    /// Makes up to retryCount open attempts, 500 ms apart; a count of 0 (or
    /// one that was negative before it became unsigned) fails at once. A
    /// second init closes the device and opens it again.
    void init(uint32_t retryCount) override;
    /// Reads one feature report and returns exactly payload.length bytes.
    std::vector<uint8_t> receive(TransportPayload& payload) override;
    /// Sends report ID 0 followed by payload.data.
    void transmit(TransportPayload& payload) override;

    /// One open attempt in the transport's connect mode.
    void AttemptOpen();

private:
    enum ConnectMode : uint8_t { kNoConnectMode = 0, kBySerialNumber = 1, kByBusPath = 2 };

    void CloseDevice();

    uint8_t reportId_ = 0;
    uint8_t connectMode_ = kNoConnectMode;
    std::unique_ptr<HidDevice> device_;
    bool connected_ = false;
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
    // The definition's texts in wide characters. A text that was given but
    // could not be converted leaves its flag set and its value empty, which
    // fails every open attempt.
    bool hasSerialNumber_ = false;
    std::optional<std::wstring> serialNumber_;
    bool hasBusPath_ = false;
    std::optional<std::wstring> busPath_;
    VelCommon::TimeDelay delay_;
};

} // namespace VelTransport
