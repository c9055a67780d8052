#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the ESN, the reader's electronic serial number, in five phrases FA 08 i 00 00; each reply is the acknowledge
/// followed by characters.
class GetESNWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetESNWithSerialBinaryProtocol();
    ~GetESNWithSerialBinaryProtocol() override;

    /// True while fewer than 5 phrases were handed out.
    bool HasCommandPhrase() const override;
    /// True while fewer than 5 replies were added.
    bool ExpectsResponsePhrase() const override;

    /// Checks the reply count, then each reply's emptiness and acknowledge.
    void ValidateResponse() const;
    /// Every non-zero byte after each reply's acknowledge, replies in order.
    std::string GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
