/*
 * Sends a single A0 request and expects no answer, so the exchange is over once NextCommandPhrase
 * has raised the counter that HasCommandPhrase tests.
 */
#include "commands/LoadStoredDefaultsWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

LoadStoredDefaultsWithFeatureReportProtocol::LoadStoredDefaultsWithFeatureReportProtocol() { }

LoadStoredDefaultsWithFeatureReportProtocol::~LoadStoredDefaultsWithFeatureReportProtocol() = default;

bool LoadStoredDefaultsWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> LoadStoredDefaultsWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0xA0});
    ++commandPhrasesHandedOut_;
    return phrase;
}

// Drops the phrase without storing or counting it, which agrees with ExpectsResponsePhrase being
// false from the start.
void LoadStoredDefaultsWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool LoadStoredDefaultsWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

} // namespace VelProtocol
