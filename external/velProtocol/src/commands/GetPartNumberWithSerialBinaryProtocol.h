#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the part number in three phrases FA 0C 01 i 00; each reply is the acknowledge followed by characters.
class GetPartNumberWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetPartNumberWithSerialBinaryProtocol();
    ~GetPartNumberWithSerialBinaryProtocol() override;

    /// True while fewer than 3 phrases were handed out.
    bool HasCommandPhrase() const override;
    /// True while fewer than 3 replies were added.
    bool ExpectsResponsePhrase() const override;

    /// Checks the reply count, then each reply's emptiness and acknowledge.
    void ValidateResponse() const;
    /// Every non-zero byte after each reply's acknowledge, replies in order.
    std::string GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
