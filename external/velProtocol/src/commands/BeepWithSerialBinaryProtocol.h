#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Sounds the beeper: FA 0C 03 k 00, k the count with bit 7 set for a long beep.
class BeepWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    BeepWithSerialBinaryProtocol(BEEP_DURATION duration, uint8_t count);
    ~BeepWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    BEEP_DURATION duration_;
    uint8_t count_;
};

} // namespace VelProtocol
