#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Controls the card analyzer: FA 0C 88 p 00, answered 0C 90 00.
class SetCardAnalyzerControlWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit SetCardAnalyzerControlWithSerialBinaryProtocol(CardAnalyzerControlParameter parameter);
    ~SetCardAnalyzerControlWithSerialBinaryProtocol() override;

    /// Checks the stored reply; throws ProtocolException at the first failed test.
    void ValidateResponse() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    CardAnalyzerControlParameter parameter_;
};

} // namespace VelProtocol
