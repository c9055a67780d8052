/*
 * Asks the reader for one configuration block in a single exchange. The caller takes the phrase
 * from NextCommandPhrase, passes the answer to AddResponsePhrase and then calls GetResult, with
 * two inherited counters deciding when each half is finished.
 */
#include "commands/GetConfigurationBlock3WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetConfigurationBlock3WithFeatureReportProtocol::GetConfigurationBlock3WithFeatureReportProtocol() { }

GetConfigurationBlock3WithFeatureReportProtocol::~GetConfigurationBlock3WithFeatureReportProtocol() = default;

bool GetConfigurationBlock3WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

// The limit of one phrase is not enforced here: a further call would build the same request again
// and push the count past 1, so HasCommandPhrase is to be asked first.
std::vector<uint8_t> GetConfigurationBlock3WithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x82});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetConfigurationBlock3WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetConfigurationBlock3WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

ReaderConfigurationBlock3 GetConfigurationBlock3WithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetConfigurationBlock3WithFeatureReportProtocol", 37, "GetResult");
    return ReaderConfigurationBlock3::FromVector(reply, "GetConfigurationBlock3WithFeatureReportProtocol");
}

} // namespace VelProtocol
