#pragma once

#include <cstdint>
#include <vector>

namespace VelProtocol {

/// One 8-byte reply of the reader's bootloader: a return code ("." record
/// accepted, "E", "2" bad check byte, "4" bad segment record) and the time the
/// host must wait before it goes on.
class BootloaderResponse {
public:
    /// Parses and checks the reply; throws ProtocolException when it is not a
    /// bootloader reply.
    explicit BootloaderResponse(std::vector<uint8_t> const& reply);

    uint8_t GetReturnCode() const { return returnCode_; }
    uint8_t GetDelayClass() const { return delayClass_; }
    uint16_t GetDelayMilliseconds() const { return delayMilliseconds_; }

private:
    uint8_t returnCode_;
    uint8_t delayClass_;
    uint16_t delayMilliseconds_;
};

} // namespace VelProtocol
