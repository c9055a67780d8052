#pragma once

#include <cstdint>
#include <vector>

#include "ReaderDefinition.h"

namespace VelTransport {

/// A serial port as the serial transport sees it. Every failure is a
/// TransportException; a port is used by one thread at a time.
class SerialPortWrapper {
public:
    SerialPortWrapper() = default;
    virtual ~SerialPortWrapper();
    SerialPortWrapper(SerialPortWrapper const&) = delete;
    SerialPortWrapper& operator=(SerialPortWrapper const&) = delete;

    /// Opens and configures the port (reopening it when open) and discards
    /// stale input. A failure leaves the port closed.
    virtual void Configure(VelCommon::SerialPortSettings const& settings, int timeoutMs) = 0;
    /// Stores the receive timeout and applies it to an open port.
    virtual void SetReceiveTimeout(int milliseconds) = 0;
    /// Writes all bytes and waits until they are transmitted.
    virtual void Send(std::vector<uint8_t> const& bytes) = 0;
    /// Closes the port if open.
    virtual void Close() = 0;
    /// Collects the bytes that arrive within the receive window.
    virtual std::vector<uint8_t> Receive() = 0;

protected:
    SerialPortWrapper(SerialPortWrapper&&) = default;
    SerialPortWrapper& operator=(SerialPortWrapper&&) = default;
};

} // namespace VelTransport
