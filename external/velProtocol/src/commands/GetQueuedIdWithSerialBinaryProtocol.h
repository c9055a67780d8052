#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the queued card in five phrases: FA 0C 02 i 00 for i = 0 to 3 (8 card
/// bytes each), then FA 0C 02 04 f with the flags. Every reply is exactly 11
/// bytes: 0C, 8 bytes, 90 00.
class GetQueuedIdWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit GetQueuedIdWithSerialBinaryProtocol(QueuedIdFlagParameters const& flags);
    ~GetQueuedIdWithSerialBinaryProtocol() override;

    bool HasCommandPhrase() const override;
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    QueuedIdInformation GetResult() const;

protected:
    std::vector<uint8_t> BuildPhrase() override;

private:
    QueuedIdFlagParameters flags_;
};

} // namespace VelProtocol
