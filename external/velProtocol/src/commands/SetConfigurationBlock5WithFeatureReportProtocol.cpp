/*
 * Delivers the block as a selector phrase followed by its contents, then reports that nothing
 * remains to send. It is write-only: replies are neither expected nor retained.
 */
#include "commands/SetConfigurationBlock5WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetConfigurationBlock5WithFeatureReportProtocol::SetConfigurationBlock5WithFeatureReportProtocol(
    ReaderConfigurationBlock5 const& block)
    : block_(block)
{
}

SetConfigurationBlock5WithFeatureReportProtocol::~SetConfigurationBlock5WithFeatureReportProtocol() = default;

bool SetConfigurationBlock5WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetConfigurationBlock5WithFeatureReportProtocol::NextCommandPhrase()
{
    // A count of 0 gives the 0x84 selector; after the increment the next call gives the block
    // bytes.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0 ? MakeFeatureReportPhrase({0x84}) : block_.ToVector();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetConfigurationBlock5WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetConfigurationBlock5WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
