/*
 * Sends an announcing phrase and then the block contents, using the number of phrases handed out
 * as its only progress state. No reply is kept, so success cannot be queried from this class.
 */
#include "commands/SetConfigurationBlock2WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetConfigurationBlock2WithFeatureReportProtocol::SetConfigurationBlock2WithFeatureReportProtocol(
    ReaderConfigurationBlock2 const& block)
    : block_(block)
{
}

SetConfigurationBlock2WithFeatureReportProtocol::~SetConfigurationBlock2WithFeatureReportProtocol() = default;

bool SetConfigurationBlock2WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetConfigurationBlock2WithFeatureReportProtocol::NextCommandPhrase()
{
    // 0x81 selects this block and must go first; the block bytes themselves are sent without added
    // framing.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0 ? MakeFeatureReportPhrase({0x81}) : block_.ToVector();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetConfigurationBlock2WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetConfigurationBlock2WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
