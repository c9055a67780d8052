/*
 * Fetches one configuration block with one request and one reply. Sending and receiving are
 * counted separately, so HasCommandPhrase and ExpectsResponsePhrase do not depend on each other,
 * and GetResult belongs after the reply has been added.
 */
#include "commands/GetConfigurationBlock4WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetConfigurationBlock4WithFeatureReportProtocol::GetConfigurationBlock4WithFeatureReportProtocol() { }

GetConfigurationBlock4WithFeatureReportProtocol::~GetConfigurationBlock4WithFeatureReportProtocol() = default;

bool GetConfigurationBlock4WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetConfigurationBlock4WithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x83});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetConfigurationBlock4WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

// Looks at the reply count only, so it is already true before the request has been handed out; a
// caller has to send the phrase from NextCommandPhrase before waiting on this.
bool GetConfigurationBlock4WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

ReaderConfigurationBlock4 GetConfigurationBlock4WithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetConfigurationBlock4WithFeatureReportProtocol", 37, "GetResult");
    return ReaderConfigurationBlock4::FromVector(reply, "GetConfigurationBlock4WithFeatureReportProtocol");
}

} // namespace VelProtocol
