/*
 * Sends one copy request and accepts only its exact echo as confirmation. Execute sends the phrase
 * and stores the reply; ValidateResponse has to be called afterwards, since nothing is compared
 * while the reply is being received.
 */
#include "commands/CopyConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

CopyConfigurationWithFeatureReportProtocol::CopyConfigurationWithFeatureReportProtocol(
    ConfigurationLocation source, ConfigurationLocation destination, uint8_t third, uint8_t fourth)
    : source_(source), destination_(destination), third_(third), fourth_(fourth)
{
}

CopyConfigurationWithFeatureReportProtocol::~CopyConfigurationWithFeatureReportProtocol() = default;

bool CopyConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> CopyConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    // The byte order here must stay the same as in ValidateResponse, which builds the phrase a
    // second time for its comparison.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase(
        {0x89, 0x82, static_cast<uint8_t>(source_), static_cast<uint8_t>(destination_), third_, fourth_});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void CopyConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool CopyConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void CopyConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    // The members do not change after construction, so this rebuilds the very bytes that were sent
    // without having to keep a copy.
    std::vector<uint8_t> const expected = MakeFeatureReportPhrase(
        {0x89, 0x82, static_cast<uint8_t>(source_), static_cast<uint8_t>(destination_), third_, fourth_});
    // The emptiness test protects the index. The vectors are compared in length and in every byte,
    // so a reply that differs only in the fourth argument is refused.
    if (responsePhrases_.empty() || responsePhrases_[0] != expected) {
        throw ProtocolException("Response from reader did not match expected response for CopyConfiguration command.",
                                "CopyConfigurationWithFeatureReportProtocol", 59, "ValidateResponse");
    }
}

} // namespace VelProtocol
