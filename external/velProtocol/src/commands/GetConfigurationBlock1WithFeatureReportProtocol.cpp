/*
 * Requests one 8-byte block and hands the reply to the block type for decoding. The exchange is
 * over after one phrase in each direction, as tracked by the two counters.
 */
#include "commands/GetConfigurationBlock1WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetConfigurationBlock1WithFeatureReportProtocol::GetConfigurationBlock1WithFeatureReportProtocol() { }

GetConfigurationBlock1WithFeatureReportProtocol::~GetConfigurationBlock1WithFeatureReportProtocol() = default;

bool GetConfigurationBlock1WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetConfigurationBlock1WithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x80});
    // Counts the request as handed out; without it the same phrase would be offered without end.
    ++commandPhrasesHandedOut_;
    return phrase;
}

// Stores the reply as it came; its length matters only once GetResult() runs.
void GetConfigurationBlock1WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetConfigurationBlock1WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

ReaderConfigurationBlock1 GetConfigurationBlock1WithFeatureReportProtocol::GetResult() const
{
    // A full phrase is demanded because the block takes up the whole reply, with no leading byte
    // to skip.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetConfigurationBlock1WithFeatureReportProtocol", 37, "GetResult");
    return ReaderConfigurationBlock1::FromVector(reply, "GetConfigurationBlock1WithFeatureReportProtocol");
}

} // namespace VelProtocol
