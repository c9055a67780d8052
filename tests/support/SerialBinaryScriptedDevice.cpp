#include "SerialBinaryScriptedDevice.h"

#include <utility>

#include "transport/TransportPayload.h"

namespace VelTestSupport {

SerialBinaryScriptedDevice::SerialBinaryScriptedDevice(std::shared_ptr<SimulatedSerialBinaryReader> reader)
    : reader_(std::move(reader))
{
}

void SerialBinaryScriptedDevice::OnTransmit(VelTransport::TransportPayload const& payload)
{
    std::vector<uint8_t> const answer = reader_->RespondDirectly(payload.data);
    std::lock_guard<std::mutex> lock(mutex_);
    // The serial port drops stale input before each send.
    pending_ = answer;
}

// Like the serial transport, the asked length is not a limit: the reply is
// whatever the reader sent.
std::vector<uint8_t> SerialBinaryScriptedDevice::OnReceive(uint16_t /*length*/)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t> reply;
    reply.swap(pending_);
    return reply;
}

} // namespace VelTestSupport
