#pragma once

#include <cstdint>
#include <vector>

#include "commands/ProtocolRecords.h"
#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the presented card: FA 00 00 00 0C (8 data bytes) or FA 00 00 00 24
/// (32 data bytes). The reply carries the bit count and the data together:
/// 00, x, bit count, x, x, the data, SW1 SW2; 6A 82 means no card is present.
class GetCardDataWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    explicit GetCardDataWithSerialBinaryProtocol(GetCardDataSizeParameters size);
    ~GetCardDataWithSerialBinaryProtocol() override;

    /// Checks the count, the exact length and the status word of the reply.
    void ValidateResponse() const;
    /// The card data, always 32 bytes, zero beyond what the reply carries; all
    /// zero when the reader reported no card.
    std::vector<uint8_t> GetResult() const;
    /// The card's bit count; 0 when the reader reported no card.
    uint8_t GetBitCount() const;

protected:
    /// Throws before anything is sent when the size is neither 1 nor 2.
    std::vector<uint8_t> BuildPhrase() override;

private:
    /// The reply length for the requested size: 15 or 39 bytes (0 for other sizes).
    size_t ExpectedLength() const;
    /// True when the stored reply has the expected length and ends 6A 82.
    bool IsNoCardReply() const;

    GetCardDataSizeParameters size_;
};

} // namespace VelProtocol
