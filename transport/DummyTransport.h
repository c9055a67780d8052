#pragma once

#include <cstdint>
#include <vector>

#include "transport/Transport.h"

namespace VelTransport {

/// Stands in for a device: logs what it is asked to do, sends nothing and
/// returns empty replies. It never fails.
class DummyTransport : public Transport {
public:
    explicit DummyTransport(VelCommon::ReaderDefinition const& definition);
    ~DummyTransport() override;

    void init(uint32_t retryCount) override;
    /// Always an empty vector, whatever length the payload asks for.
    std::vector<uint8_t> receive(TransportPayload& payload) override;
    void transmit(TransportPayload& payload) override;
};

} // namespace VelTransport
