#include "support/FuzzTransport.h"

#include "transport/TransportException.h"

namespace VelFuzz {

FuzzTransport::FuzzTransport(VelCommon::ProtocolType protocolType, FuzzInput& input)
    : ScriptedTransport(protocolType), input_(input)
{
}

FuzzTransport::~FuzzTransport() = default;

std::vector<uint8_t> FuzzTransport::receive(VelTransport::TransportPayload& payload)
{
    if (input_.Empty() || receives_ >= MaxReceives) {
        throw RepliesExhausted{};
    }
    ++receives_;
    uint8_t const control = input_.U8();
    if (control == 0xFE) {
        throw VelTransport::TransportException("fuzz transport stops answering", "FuzzTransport", 1, "receive");
    }
    size_t const length = control == 0xFF ? payload.length : control;
    QueueReply(input_.Bytes(length));
    return ScriptedTransport::receive(payload);
}

} // namespace VelFuzz
