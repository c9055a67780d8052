/*
 * Writes the block in two phrases, with the hand-out counter choosing between the announcing
 * phrase and the block bytes. Replies are discarded, so a refused write is not reported here.
 */
#include "commands/SetConfigurationBlock1WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetConfigurationBlock1WithFeatureReportProtocol::SetConfigurationBlock1WithFeatureReportProtocol(
    ReaderConfigurationBlock1 const& block)
    : block_(block)
{
}

SetConfigurationBlock1WithFeatureReportProtocol::~SetConfigurationBlock1WithFeatureReportProtocol() = default;

bool SetConfigurationBlock1WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetConfigurationBlock1WithFeatureReportProtocol::NextCommandPhrase()
{
    // Order matters: count 0 yields the 0x80 phrase, and later counts yield the block, copied at
    // construction.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0 ? MakeFeatureReportPhrase({0x80}) : block_.ToVector();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetConfigurationBlock1WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetConfigurationBlock1WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
