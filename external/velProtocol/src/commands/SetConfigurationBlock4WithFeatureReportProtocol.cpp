/*
 * Hands out two phrases, the block selector and the block contents, and tracks progress by the
 * count alone. Incoming replies are ignored, so callers get no confirmation from this class.
 */
#include "commands/SetConfigurationBlock4WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetConfigurationBlock4WithFeatureReportProtocol::SetConfigurationBlock4WithFeatureReportProtocol(
    ReaderConfigurationBlock4 const& block)
    : block_(block)
{
}

SetConfigurationBlock4WithFeatureReportProtocol::~SetConfigurationBlock4WithFeatureReportProtocol() = default;

bool SetConfigurationBlock4WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetConfigurationBlock4WithFeatureReportProtocol::NextCommandPhrase()
{
    // Only the selector passes through MakeFeatureReportPhrase; the block's own bytes already form
    // the second phrase.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0 ? MakeFeatureReportPhrase({0x83}) : block_.ToVector();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetConfigurationBlock4WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetConfigurationBlock4WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
