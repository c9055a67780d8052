/*
 * Reads the supported card codes as text pages, each holding up to five groups of four hexadecimal
 * digits. ForEachGroup is the one place that knows where groups lie; HasCommandPhrase uses it to
 * look for the end group on the latest page, and GetResult uses it to convert the groups of all
 * pages. The count of requests handed out is the page number, so pages must be requested and
 * answered in order.
 */
#include "commands/GetSupportedCardsWithKly36Protocol.h"

#include <cstddef>
#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {

constexpr size_t kFirstGroup = 3;
constexpr size_t kGroupLength = 4;
constexpr size_t kGroupsPerPage = 5;
// The three bytes of "RCT" plus one group of four.
constexpr size_t kShortestPageWithGroup = 7;

char const kHexDigits[] = "0123456789ABCDEF";

// Reads four bytes from position without a bounds check; ForEachGroup guarantees that they exist.
bool IsEndGroup(std::vector<uint8_t> const& reply, size_t position)
{
    for (size_t i = position; i < position + kGroupLength; ++i) {
        if (reply[i] != '0') {
            return false;
        }
    }
    return true;
}

/// Calls visit(position) for every group that lies wholly inside the reply,
/// until visit returns false.
template <class Visit>
void ForEachGroup(std::vector<uint8_t> const& reply, Visit visit)
{
    for (size_t group = 0; group < kGroupsPerPage; ++group) {
        size_t const position = kFirstGroup + group * kGroupLength;
        // The size test comes first, so visit never sees a group that is cut off. A 16-byte reply
        // yields positions 3, 7 and 11; the group at 15 would need 19 bytes.
        if (position + kGroupLength > reply.size() || !visit(position)) {
            return;
        }
    }
}

} // namespace

GetSupportedCardsWithKly36Protocol::GetSupportedCardsWithKly36Protocol() = default;

GetSupportedCardsWithKly36Protocol::~GetSupportedCardsWithKly36Protocol() = default;

bool GetSupportedCardsWithKly36Protocol::HasCommandPhrase() const
{
    if (responsePhrasesAdded_ == 0 || responsePhrases_.empty()) {
        return true;
    }
    std::vector<uint8_t> const& last = responsePhrases_.back();
    // A reply that is not a page stops the requests here without an exception; ValidateResponse
    // raises the error later.
    if (!IsPage(last)) {
        return false;
    }
    bool ended = false;
    ForEachGroup(last, [&](size_t position) {
        ended = IsEndGroup(last, position);
        return !ended;
    });
    // A page with no end group asks for the next one, even if it held fewer than five groups.
    return !ended;
}

std::vector<uint8_t> GetSupportedCardsWithKly36Protocol::NextCommandPhrase()
{
    int32_t const page = commandPhrasesHandedOut_;
    // This limit also keeps page / 16 at 15 or less, inside the digit table below.
    if (page >= MaxPages) {
        throw ProtocolException("GetSupportedCardsWithKly36Protocol received " + std::to_string(MaxPages) +
                                    " pages without the end of the card list.",
                                "GetSupportedCardsWithKly36Protocol", 69, "NextCommandPhrase");
    }
    // High digit first: page 26 becomes "QCT1A".
    std::string const text{'Q', 'C', 'T', kHexDigits[page / 16], kHexDigits[page % 16]};
    ++commandPhrasesHandedOut_;
    return MakePhrase(text);
}

void GetSupportedCardsWithKly36Protocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetSupportedCardsWithKly36Protocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < commandPhrasesHandedOut_;
}

void GetSupportedCardsWithKly36Protocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("GetSupportedCardsWithKly36Protocol command response was empty.",
                                "GetSupportedCardsWithKly36Protocol", 55, "ValidateResponse");
    }
    for (auto const& reply : responsePhrases_) {
        // Tested before IsPage, because an "ECT" reply is not a page either and would otherwise be
        // reported with the general message.
        if (HasTextAt(reply, 0, "ECT")) {
            throw ProtocolException("Error called GetSupportedCardsWithKly36Protocol on VOR3 reader.",
                                    "GetSupportedCardsWithKly36Protocol", 60, "ValidateResponse");
        }
        if (!IsPage(reply)) {
            throw ProtocolException("GetSupportedCardsWithKly36Protocol invalid response phrase.",
                                    "GetSupportedCardsWithKly36Protocol", 63, "ValidateResponse");
        }
    }
}

std::vector<uint16_t> GetSupportedCardsWithKly36Protocol::GetResult() const
{
    // Checks the replies' form only. A group with characters that are not hexadecimal digits still
    // throws below, from hexStringToUint16.
    ValidateResponse();
    std::vector<uint16_t> cards;
    bool ended = false;
    for (auto const& reply : responsePhrases_) {
        if (reply.size() < kShortestPageWithGroup) {
            continue;
        }
        ForEachGroup(reply, [&](size_t position) {
            // The flag is needed because returning false leaves only the group loop; the outer
            // loop reads it to skip the remaining replies.
            if (IsEndGroup(reply, position)) {
                ended = true;
                return false;
            }
            auto const group = reply.begin() + static_cast<std::ptrdiff_t>(position);
            cards.push_back(hexStringToUint16(std::string(group, group + static_cast<std::ptrdiff_t>(kGroupLength))));
            return true;
        });
        if (ended) {
            break;
        }
    }
    return cards;
}

uint16_t GetSupportedCardsWithKly36Protocol::hexStringToUint16(std::string const& hex)
{
    if (hex.size() != 4) {
        throw ProtocolException("Invalid hex length. Hex length must be equal to 4",
                                "GetSupportedCardsWithKly36Protocol", 108, "hexStringToUint16");
    }
    uint16_t value = 0;
    for (char const c : hex) {
        uint16_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint16_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint16_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint16_t>(c - 'a' + 10);
        } else {
            throw ProtocolException("Invalid hex character.", "GetSupportedCardsWithKly36Protocol", 129,
                                    "hexStringToUint16");
        }
        // Each digit moves the earlier ones up by four bits. "00C8" runs through 0, 0, 12 and 12 *
        // 16 + 8 = 200. Four digits fill the 16 bits exactly, which is why other lengths are
        // refused above.
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    return value;
}

bool GetSupportedCardsWithKly36Protocol::IsPage(std::vector<uint8_t> const& reply)
{
    return IsWholePhrase(reply) && HasTextAt(reply, 0, "RCT");
}

} // namespace VelProtocol
