#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the serial baud rate code: FA 0D 01 00 00.
class GetBaudRateWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetBaudRateWithSerialBinaryProtocol();
    ~GetBaudRateWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    SerialReaderBaudRate GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
