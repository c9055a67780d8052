#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ReaderDefinition.h"
#include "transport/SerialPortWrapper.h"
#include "transport/Transport.h"

namespace VelTransport {

/// Carries the SerialBinary protocol over a serial line.
///
/// init configures the port from the definition's serial settings (one open
/// attempt; the retry count plays no part), transmit writes a payload's bytes
/// and receive returns whatever the reader sent within the port's receive
/// window: framing and length are the command layer's business. Payloads
/// marked secret are logged as a byte count only.
class SerialTransport : public Transport {
public:
    /// Copies the definition and its serial settings; the transport owns the
    /// port. A null port is replaced by a MacOsComPort, the only kind there is.
    SerialTransport(VelCommon::ReaderDefinition const& definition, std::unique_ptr<SerialPortWrapper> port);
    ~SerialTransport() override;

    void init(uint32_t retryCount) override;
    std::vector<uint8_t> receive(TransportPayload& payload) override;
    void transmit(TransportPayload& payload) override;
    /// Also applies the delay to the port while it is open.
    void setReceiveDelay(uint32_t milliseconds) override;

    /// Refuses settings no port could use: baud rate 0, data bits 0, an empty
    /// port name, a byte size of 0 or less, checked in that order. The
    /// remaining values are checked when the port is configured.
    void validatePortSettings() const;

private:
    std::unique_ptr<SerialPortWrapper> port_;
    VelCommon::SerialPortSettings settings_;
    bool initialised_ = false;
};

} // namespace VelTransport
