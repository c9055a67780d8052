#pragma once

#include <cstdint>
#include <vector>

#include "commands/Kly36Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Sets the beeper volume: "B", "V", the volume as a digit. The reader
/// answers "R", "V" and the volume it took.
class SetBeeperVolumeWithKly36Protocol : public Kly36Command {
public:
    explicit SetBeeperVolumeWithKly36Protocol(BeepVolume volume);
    ~SetBeeperVolumeWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException unless the reader confirmed this volume.
    void ValidateResponse() const;

private:
    uint8_t VolumeDigit() const;

    BeepVolume volume_;
};

} // namespace VelProtocol
