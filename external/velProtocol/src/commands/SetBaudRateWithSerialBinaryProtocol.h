#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Sets the serial baud rate code: FA 0D 81 b 00, answered 0D 90 00.
class SetBaudRateWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetBaudRateWithSerialBinaryProtocol(SerialReaderBaudRate code);
    ~SetBaudRateWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    SerialReaderBaudRate code_;
};

} // namespace VelProtocol
