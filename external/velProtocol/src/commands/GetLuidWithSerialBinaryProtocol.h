#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the LUID record: FA 05 00 00 08, answered with exactly 05, 8 bytes, 90 00.
class GetLuidWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetLuidWithSerialBinaryProtocol();
    ~GetLuidWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The first four data bytes as received, the last four reversed.
    LuidResponseInformation GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
