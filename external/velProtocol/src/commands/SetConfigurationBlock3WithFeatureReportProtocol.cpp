/*
 * Runs a two-step write: first the phrase naming the block, then its contents. The counter
 * advances once per phrase and ends the command at two, without waiting for or storing an answer.
 */
#include "commands/SetConfigurationBlock3WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetConfigurationBlock3WithFeatureReportProtocol::SetConfigurationBlock3WithFeatureReportProtocol(
    ReaderConfigurationBlock3 const& block)
    : block_(block)
{
}

SetConfigurationBlock3WithFeatureReportProtocol::~SetConfigurationBlock3WithFeatureReportProtocol() = default;

bool SetConfigurationBlock3WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetConfigurationBlock3WithFeatureReportProtocol::NextCommandPhrase()
{
    // The counter is read here before it is incremented, so the 0x82 phrase comes first and the
    // block bytes second.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0 ? MakeFeatureReportPhrase({0x82}) : block_.ToVector();
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetConfigurationBlock3WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetConfigurationBlock3WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
