/*
 * Reads a paged list of card codes, using the count of requests handed out as the page index.
 * HasCommandPhrase searches the stored replies for the end mark, while the page limit is enforced
 * separately in NextCommandPhrase. GetResult decodes whatever pages are stored and does not ask
 * whether the end mark was seen.
 */
#include "commands/GetSupportedCardsWithFeatureReportProtocol.h"

#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetSupportedCardsWithFeatureReportProtocol::GetSupportedCardsWithFeatureReportProtocol() { }

GetSupportedCardsWithFeatureReportProtocol::~GetSupportedCardsWithFeatureReportProtocol() = default;

bool GetSupportedCardsWithFeatureReportProtocol::HasCommandPhrase() const
{
    if (commandPhrasesHandedOut_ == 0 || responsePhrases_.empty()) {
        return true;
    }
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        // Starts at 1 because each step looks back one byte, so a reply of fewer than two bytes
        // holds no end mark. In 01 00 02 00 00 00 00 00 the pair at bytes 3 and 4 ends the list.
        for (size_t i = 1; i < reply.size(); ++i) {
            if (reply[i - 1] == 0x00 && reply[i] == 0x00) {
                return false;
            }
        }
    }
    return true;
}

std::vector<uint8_t> GetSupportedCardsWithFeatureReportProtocol::NextCommandPhrase()
{
    // HasCommandPhrase stays true after 256 pages without an end mark, so this throw is what stops
    // the loop. It also keeps the index from wrapping to page 0.
    if (commandPhrasesHandedOut_ >= kMaxPages) {
        throw ProtocolException(
            std::string("The supported card list received from the device has no end mark within ") +
                std::to_string(kMaxPages) + " pages",
            "GetSupportedCardsWithFeatureReportProtocol", 35, "NextCommandPhrase");
    }
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x04, static_cast<uint8_t>(commandPhrasesHandedOut_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetSupportedCardsWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetSupportedCardsWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return commandPhrasesHandedOut_ != responsePhrasesAdded_;
}

std::vector<uint16_t> GetSupportedCardsWithFeatureReportProtocol::GetResult() const
{
    std::vector<uint16_t> result;
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply =
            RequireFeatureReportReplyAt(responsePhrases_, i, kFeatureReportPhraseSize,
                                        "GetSupportedCardsWithFeatureReportProtocol", 58, "GetResult");
        for (size_t offset = 0; offset < kFeatureReportPhraseSize; offset += 2) {
            // The low byte comes first: 34 12 gives 0x1234. Zero codes are padding or the end mark
            // and are skipped.
            uint16_t const code = static_cast<uint16_t>(reply[offset] | (reply[offset + 1] << 8));
            if (code != 0) {
                result.push_back(code);
            }
        }
    }
    return result;
}

} // namespace VelProtocol
