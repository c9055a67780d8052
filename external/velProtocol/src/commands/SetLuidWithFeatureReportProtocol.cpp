/*
 * Hands out two feature report phrases that set the LUID and expects no reply, so the command is
 * done once both were taken.
 */
#include "commands/SetLuidWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

SetLuidWithFeatureReportProtocol::SetLuidWithFeatureReportProtocol(uint16_t luid) : luid_(luid) { }

SetLuidWithFeatureReportProtocol::~SetLuidWithFeatureReportProtocol() = default;

bool SetLuidWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 2;
}

std::vector<uint8_t> SetLuidWithFeatureReportProtocol::NextCommandPhrase()
{
    // The counter picks the phrase and so is raised only afterwards. A LUID of 0x1234 gives 00 34
    // 12 as the data of the second phrase.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ == 0
        ? MakeFeatureReportPhrase({0x8A})
        : MakeFeatureReportPhrase({0x00, static_cast<uint8_t>(luid_ & 0xFF), static_cast<uint8_t>(luid_ >> 8)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetLuidWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetLuidWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
