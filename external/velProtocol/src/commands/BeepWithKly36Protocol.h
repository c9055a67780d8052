#pragma once

#include <cstdint>
#include <vector>

#include "commands/Kly36Command.h"
#include "commands/ProtocolRecords.h"

namespace VelProtocol {

/// Sounds the beeper: "B", "S" or "L" (long), the count as a digit. The reader
/// answers "R" followed by the same letter.
class BeepWithKly36Protocol : public Kly36Command {
public:
    /// Any duration but long counts as short.
    BeepWithKly36Protocol(uint8_t count, BEEP_DURATION duration);
    ~BeepWithKly36Protocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException unless the reader acknowledged this beep.
    void ValidateResponse() const;

private:
    uint8_t DurationLetter() const;

    uint8_t count_;
    BEEP_DURATION duration_;
};

} // namespace VelProtocol
