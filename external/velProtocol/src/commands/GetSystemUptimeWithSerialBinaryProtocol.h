#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the system uptime: FA 09 06 00 00, answered 09 06, 4 bytes little-endian, 90 00.
class GetSystemUptimeWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetSystemUptimeWithSerialBinaryProtocol();
    ~GetSystemUptimeWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    uint32_t GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
