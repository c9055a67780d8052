/*
 * Runs one feature report exchange and reorders the reply into a LUID. The two inherited counters
 * each allow one step, and GetResult refuses to work until both the phrase was handed out and a
 * reply was added. It does not depend on ValidateResponse having been called.
 */
#include "commands/GetLuidWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetLuidWithFeatureReportProtocol::GetLuidWithFeatureReportProtocol() { }

GetLuidWithFeatureReportProtocol::~GetLuidWithFeatureReportProtocol() = default;

bool GetLuidWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetLuidWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8A});
    // Counted only once the phrase exists, so an exception while building leaves it still to be
    // handed out.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetLuidWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetLuidWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void GetLuidWithFeatureReportProtocol::ValidateResponse() const
{
    // Only the presence of a reply is tested here, not its length or content.
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response received from device. Was this command actually executed?",
                                "GetLuidWithFeatureReportProtocol", 39, "ValidateResponse");
    }
}

LuidResponseInformation GetLuidWithFeatureReportProtocol::GetResult() const
{
    // Both halves matter: a reply added before the phrase was handed out is refused too.
    if (HasCommandPhrase() || ExpectsResponsePhrase()) {
        throw ProtocolException("Command is not finished. Please complete the command before retrieving the result.",
                                "GetLuidWithFeatureReportProtocol", 48, "GetResult");
    }
    std::vector<uint8_t> const& reply = RequireFeatureReportReply(
        responsePhrases_, kFeatureReportPhraseSize, "GetLuidWithFeatureReportProtocol", 49, "GetResult");
    LuidResponseInformation result;
    // Reply 01 02 03 04 05 06 07 08 becomes 01 02 03 04 08 07 06 05.
    for (size_t i = 0; i < 4; ++i) {
        result.Luid[i] = reply[i];
        result.Luid[4 + i] = reply[7 - i];
    }
    return result;
}

} // namespace VelProtocol
