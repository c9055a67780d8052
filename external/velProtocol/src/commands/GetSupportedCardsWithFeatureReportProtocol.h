#pragma once

#include <cstdint>
#include <vector>

#include "commands/Command.h"

namespace VelProtocol {

/// Reads the card types the reader supports: 89 04 i for pages i = 0, 1, ... of four 16-bit codes until a page
/// holds two adjacent zero bytes. At most 256 pages are read (the page index is one byte).
class GetSupportedCardsWithFeatureReportProtocol : public Command {
public:
    GetSupportedCardsWithFeatureReportProtocol();
    ~GetSupportedCardsWithFeatureReportProtocol() override;

    bool HasCommandPhrase() const override;
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    bool ExpectsResponsePhrase() const override;

    /// Every non-zero 16-bit little-endian code at offsets 0, 2, 4 and 6 of each
    /// reply, in order.
    std::vector<uint16_t> GetResult() const;

    /// The page index is one byte.
    static constexpr int32_t kMaxPages = 256;
};

} // namespace VelProtocol
