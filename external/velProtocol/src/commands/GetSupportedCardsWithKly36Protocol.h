#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/Kly36Command.h"

namespace VelProtocol {

/// Reads the card type codes the reader supports, one page per phrase:
/// "QCT" and the page number as two hexadecimal digits. Each reply echoes
/// "CT" and carries five codes as 4-digit hexadecimal groups at bytes 3, 7,
/// 11, 15 and 19; the group "0000" ends the list, and a page whose five
/// groups all hold codes asks for the next page.
class GetSupportedCardsWithKly36Protocol : public Kly36Command {
public:
    /// The page number travels as two hexadecimal digits: pages 0 to 255.
    static constexpr int32_t MaxPages = 256;

    GetSupportedCardsWithKly36Protocol();
    ~GetSupportedCardsWithKly36Protocol() override;

    /// True before the first page, and after a page that holds five codes.
    /// False once a page ends the list, and after an error packet or a reply
    /// that is no page (asking further would not mend it; ValidateResponse
    /// reports it).
    bool HasCommandPhrase() const override;
    /// The request for the next page. Throws ProtocolException instead of
    /// asking for page 256: a reader that never ends its list cannot hold
    /// the exchange forever.
    std::vector<uint8_t> NextCommandPhrase() override;
    void AddResponsePhrase(std::vector<uint8_t> const& phrase) override;
    /// True until the page just asked for was answered.
    bool ExpectsResponsePhrase() const override;

    /// Throws ProtocolException when no page came, on an error packet, or on a
    /// reply that is no whole page; replies are checked in order.
    void ValidateResponse() const;
    /// The codes in the reader's order up to the first "0000" group (possibly
    /// none); checks the replies first (as ValidateResponse).
    std::vector<uint16_t> GetResult() const;

    /// Four hexadecimal digits (either case), most significant first.
    /// Throws ProtocolException on another length or a non-digit.
    static uint16_t hexStringToUint16(std::string const& hex);

private:
    static bool IsPage(std::vector<uint8_t> const& reply);
};

} // namespace VelProtocol
