/*
 * Hands out the single phrase that makes the reader store its configuration, then reports that
 * nothing is left to send or to read.
 */
#include "commands/WriteConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

WriteConfigurationWithFeatureReportProtocol::WriteConfigurationWithFeatureReportProtocol() { }

WriteConfigurationWithFeatureReportProtocol::~WriteConfigurationWithFeatureReportProtocol() = default;

bool WriteConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> WriteConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x90});
    // Marks the one phrase as used; without it HasCommandPhrase() would stay true and a loop over
    // the phrases would not end.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void WriteConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool WriteConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
