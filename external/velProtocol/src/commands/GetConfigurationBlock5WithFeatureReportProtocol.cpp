/*
 * Carries a single request for a configuration block and decodes its single reply. State moves one
 * way, from phrase handed out to reply stored to GetResult, and nothing here resets the counters,
 * so one object serves one read.
 */
#include "commands/GetConfigurationBlock5WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetConfigurationBlock5WithFeatureReportProtocol::GetConfigurationBlock5WithFeatureReportProtocol() { }

GetConfigurationBlock5WithFeatureReportProtocol::~GetConfigurationBlock5WithFeatureReportProtocol() = default;

bool GetConfigurationBlock5WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetConfigurationBlock5WithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x84});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetConfigurationBlock5WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetConfigurationBlock5WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

// The block is decoded anew on each call and not cached. RequireFeatureReportReply runs first with
// the full phrase size, so FromVector is reached only when that call returns a reply.
ReaderConfigurationBlock5 GetConfigurationBlock5WithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetConfigurationBlock5WithFeatureReportProtocol", 37, "GetResult");
    return ReaderConfigurationBlock5::FromVector(reply, "GetConfigurationBlock5WithFeatureReportProtocol");
}

} // namespace VelProtocol
