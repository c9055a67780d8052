#pragma once

#include <cstdint>
#include <vector>

#include "commands/SerialBinaryCommand.h"

namespace VelProtocol {

/// Reads the card types the reader supports, page by page: FA 09 04 i 00. A
/// page is 09 04 x, 16-bit little-endian codes and the status word; two
/// adjacent zero bytes between byte 2 and the byte before the status word mark
/// the end of the list.
class GetSupportedCardsWithSerialBinaryProtocol : public SerialBinaryCommand {
public:
    /// The most pages asked for before the read is given up.
    static constexpr int kMaxPages = 256;

    GetSupportedCardsWithSerialBinaryProtocol();
    ~GetSupportedCardsWithSerialBinaryProtocol() override;

    /// True until a stored page holds the end mark. Paging also ends on an empty
    /// reply or one that is not a page (ValidateResponse then reports it), and
    /// throws after kMaxPages pages without an end mark.
    bool HasCommandPhrase() const override;
    /// True while the phrases handed out differ from the replies added.
    bool ExpectsResponsePhrase() const override;

    void ValidateResponse() const;
    /// The non-zero codes of all pages, in order.
    std::vector<uint16_t> GetResult() const;

    /// True when the reply holds two adjacent zero bytes within bytes 2 to n-3.
    static bool HasEndMark(std::vector<uint8_t> const& reply);

protected:
    std::vector<uint8_t> BuildPhrase() override;
};

} // namespace VelProtocol
