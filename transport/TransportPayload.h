#pragma once

#include <cstdint>
#include <vector>

namespace VelTransport {

/// One exchange with the device.
struct TransportPayload {
    /// Transmit: the bytes to send. Receive: not read.
    std::vector<uint8_t> data;
    /// Receive: the number of bytes to read (USB). Transmit: the count the
    /// serial and dummy transports write into their log lines.
    uint16_t length = 0;
    /// HID report type: 2 sends an output report, any other value a feature
    /// report (the commands use 3).
    uint8_t reportType = 0;
    /// Marks key material: transports then log only the byte count, never the bytes.
    bool secret = false;
};

} // namespace VelTransport
