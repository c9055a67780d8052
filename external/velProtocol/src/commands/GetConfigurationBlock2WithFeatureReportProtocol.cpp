/*
 * Performs a one-phrase exchange for an 8-byte block and leaves the meaning of the bytes to the
 * block type. Sending and receiving are counted separately, so a reply is still expected after the
 * request has gone out.
 */
#include "commands/GetConfigurationBlock2WithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetConfigurationBlock2WithFeatureReportProtocol::GetConfigurationBlock2WithFeatureReportProtocol() { }

GetConfigurationBlock2WithFeatureReportProtocol::~GetConfigurationBlock2WithFeatureReportProtocol() = default;

bool GetConfigurationBlock2WithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetConfigurationBlock2WithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x81});
    // Ends the sending side, since HasCommandPhrase() allows just one phrase.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetConfigurationBlock2WithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetConfigurationBlock2WithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // Turns false once one reply has been counted, whatever that reply contains.
    return responsePhrasesAdded_ < 1;
}

ReaderConfigurationBlock2 GetConfigurationBlock2WithFeatureReportProtocol::GetResult() const
{
    // The whole reply is the block, so it is passed on from byte 0 without cutting.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetConfigurationBlock2WithFeatureReportProtocol", 37, "GetResult");
    return ReaderConfigurationBlock2::FromVector(reply, "GetConfigurationBlock2WithFeatureReportProtocol");
}

} // namespace VelProtocol
