#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Writes the LUID in two phases: the header FA 06 00 00 02, which the reader
/// acknowledges with 06 alone, then the two LUID bytes (low byte first) without
/// a header, which the reader expects within 100 ms and answers 90 00.
class SetLuidWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetLuidWithSerialBinaryProtocol(uint16_t luid);
    ~SetLuidWithSerialBinaryProtocol() override;

    bool HasCommandPhrase() const override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    uint16_t luid_;
};

} // namespace VelProtocol
