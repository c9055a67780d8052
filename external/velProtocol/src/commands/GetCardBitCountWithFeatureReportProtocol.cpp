/*
 * Asks one question and takes one byte from the answer. The phrase counters end the exchange after
 * one request and one reply, and problems with the reply surface only when GetResult() is called.
 */
#include "commands/GetCardBitCountWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetCardBitCountWithFeatureReportProtocol::GetCardBitCountWithFeatureReportProtocol() { }

GetCardBitCountWithFeatureReportProtocol::~GetCardBitCountWithFeatureReportProtocol() = default;

bool GetCardBitCountWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetCardBitCountWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8E});
    // Marks the only request as used, which turns HasCommandPhrase() false.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetCardBitCountWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetCardBitCountWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

uint8_t GetCardBitCountWithFeatureReportProtocol::GetResult() const
{
    // Handled separately so that a command that was never run gets its own message.
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received. Did you execute the comand?",
                                "GetCardBitCountWithFeatureReportProtocol", 39, "GetResult");
    }
    // Only index 0 is read, so a length of 1 is enough to ask for; a reply starting with 1A gives
    // 26.
    return RequireFeatureReportReply(responsePhrases_, 1, "GetCardBitCountWithFeatureReportProtocol", 40,
                                     "GetResult")[0];
}

} // namespace VelProtocol
