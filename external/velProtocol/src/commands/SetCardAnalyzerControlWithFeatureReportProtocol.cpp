/*
 * Sends one control phrase and accepts the reply only if it equals that phrase. Request and
 * expected reply are both built from control_ by MakeFeatureReportPhrase, so a change to the bytes
 * in NextCommandPhrase must be repeated in ValidateResponse.
 */
#include "commands/SetCardAnalyzerControlWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

SetCardAnalyzerControlWithFeatureReportProtocol::SetCardAnalyzerControlWithFeatureReportProtocol(
    CardAnalyzerControlParameter control)
    : control_(control)
{
}

SetCardAnalyzerControlWithFeatureReportProtocol::~SetCardAnalyzerControlWithFeatureReportProtocol() = default;

bool SetCardAnalyzerControlWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> SetCardAnalyzerControlWithFeatureReportProtocol::NextCommandPhrase()
{
    // The phrase is built before the counter moves, so an exception while building leaves the
    // command unsent as far as HasCommandPhrase can tell.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x88, static_cast<uint8_t>(control_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetCardAnalyzerControlWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool SetCardAnalyzerControlWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void SetCardAnalyzerControlWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received", "SetCardAnalyzerControlWithFeatureReportProtocol", 33,
                                "ValidateResponse");
    }
    // Compares whole vectors, length included, so a reply that is shorter, longer or carries
    // another parameter value is rejected. The empty check above makes index 0 valid.
    if (responsePhrases_[0] != MakeFeatureReportPhrase({0x8C, 0x88, static_cast<uint8_t>(control_)})) {
        throw ProtocolException("Invalid response packet received from reader after SetCardAnalyzerControl command",
                                "SetCardAnalyzerControlWithFeatureReportProtocol", 44, "ValidateResponse");
    }
}

} // namespace VelProtocol
