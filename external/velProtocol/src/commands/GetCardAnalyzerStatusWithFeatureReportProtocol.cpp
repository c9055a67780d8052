/*
 * Performs a single request and reply exchange and decodes a 16-bit status from it. The two
 * counters limit the exchange to one phrase each way, and the reply is stored unchecked; all
 * checking waits until GetResult().
 */
#include "commands/GetCardAnalyzerStatusWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetCardAnalyzerStatusWithFeatureReportProtocol::GetCardAnalyzerStatusWithFeatureReportProtocol() { }

GetCardAnalyzerStatusWithFeatureReportProtocol::~GetCardAnalyzerStatusWithFeatureReportProtocol() = default;

bool GetCardAnalyzerStatusWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetCardAnalyzerStatusWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x08});
    // Without this step HasCommandPhrase() would stay true and the request would be offered again.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetCardAnalyzerStatusWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetCardAnalyzerStatusWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

CardAnalyzerStatus GetCardAnalyzerStatusWithFeatureReportProtocol::GetResult() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received.", "GetCardAnalyzerStatusWithFeatureReportProtocol", 35,
                                "GetResult");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // The reply must repeat the two command bytes; the size test guards both reads.
    if (reply.size() < 2 || reply[0] != 0x8C || reply[1] != 0x08) {
        throw ProtocolException("Invalid response packet received for GetCardAnalyzerStatus command.",
                                "GetCardAnalyzerStatusWithFeatureReportProtocol", 40, "GetResult");
    }
    // The test above assures only two bytes, while the status needs indexes 2 and 3, hence the
    // required length of 4.
    RequireFeatureReportReply(responsePhrases_, 4, "GetCardAnalyzerStatusWithFeatureReportProtocol", 45,
                              "GetResult");
    // For example, 8C 08 01 02 gives 0x0201.
    return static_cast<CardAnalyzerStatus>(reply[2] | (reply[3] << 8));
}

} // namespace VelProtocol
