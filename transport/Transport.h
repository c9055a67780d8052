#pragma once

#include <cstdint>
#include <vector>

#include "ReaderDefinition.h"
#include "transport/TransportPayload.h"

namespace VelTransport {

/// Moves one payload at a time between the command layer and a reader.
///
/// Call order: construct, init once, then any sequence of transmit and
/// receive, then destroy; a second init reconnects. A transport is not
/// synchronised internally: its owner runs one operation at a time on it.
/// Every failure is an exception, never a return value.
class Transport {
public:
    explicit Transport(VelCommon::ReaderDefinition const& definition);
    virtual ~Transport();
    Transport(Transport const&) = delete;
    Transport& operator=(Transport const&) = delete;

    /// Connects to the device; USB makes up to retryCount open attempts.
    virtual void init(uint32_t retryCount) = 0;
    /// Reads one reply and returns the bytes read.
    virtual std::vector<uint8_t> receive(TransportPayload& payload) = 0;
    /// Sends the payload's bytes.
    virtual void transmit(TransportPayload& payload) = 0;
    /// Stores the receive delay in milliseconds.
    virtual void setReceiveDelay(uint32_t milliseconds);

    /// A copy of the definition the transport was made from.
    VelCommon::ReaderDefinition GetReaderDefinition() const;

protected:
    VelCommon::ReaderDefinition readerDefinition_;
    uint32_t receiveDelay_ = 25;
};

} // namespace VelTransport
