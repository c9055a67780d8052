#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the beeper volume: FA 0C 06 00 00, answered 0C v.
class GetBeeperVolumeWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetBeeperVolumeWithSerialBinaryProtocol();
    ~GetBeeperVolumeWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    /// The reader's volume byte, unchanged.
    BeepVolume GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
