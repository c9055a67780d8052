/*
 * Collects a serial number that is spread over four replies. Each request carries its own index,
 * and GetResult joins the replies in the order they were added, so they must be added in the order
 * of their requests.
 */
#include "commands/GetESNWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetESNWithFeatureReportProtocol::GetESNWithFeatureReportProtocol() { }

GetESNWithFeatureReportProtocol::~GetESNWithFeatureReportProtocol() = default;

bool GetESNWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 4;
}

std::vector<uint8_t> GetESNWithFeatureReportProtocol::NextCommandPhrase()
{
    // The count is read before the increment below, so the requests carry 0, 1, 2 and 3;
    // incrementing first would skip part 0.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x05, static_cast<uint8_t>(commandPhrasesHandedOut_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetESNWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetESNWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 4;
}

std::string GetESNWithFeatureReportProtocol::GetResult() const
{
    // Exactly four replies are needed: fewer would give a truncated number and more would lengthen
    // it, so both are refused before anything is joined.
    if (responsePhrases_.size() != 4) {
        throw ProtocolException("Attempted to get result of GetESN before all responses were received",
                                "GetESNWithFeatureReportProtocol", 38, "GetResult");
    }
    std::string result;
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply = RequireFeatureReportReplyAt(
            responsePhrases_, i, kFeatureReportPhraseSize, "GetESNWithFeatureReportProtocol", 43, "GetResult");
        result.append(reply.begin(), reply.begin() + kFeatureReportPhraseSize);
    }
    return result;
}

} // namespace VelProtocol
