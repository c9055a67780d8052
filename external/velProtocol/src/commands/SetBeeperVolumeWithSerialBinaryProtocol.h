#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Sets the beeper volume: FA 0C 86 v 00 00 (6 bytes), answered 0C 90 00.
class SetBeeperVolumeWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetBeeperVolumeWithSerialBinaryProtocol(BeepVolume volume);
    ~SetBeeperVolumeWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    BeepVolume volume_;
};

} // namespace VelProtocol
