#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the card analyzer status: FA 0C 08 00 00, answered with exactly 0C lo hi 90 00.
class GetCardAnalyzerStatusWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    GetCardAnalyzerStatusWithSerialBinaryProtocol();
    ~GetCardAnalyzerStatusWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;
    CardAnalyzerStatus GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
