/*
 * Fetches a text in three numbered pages and joins them. The count of phrases handed out doubles
 * as the page number, and replies are joined in the order they were added, so they must be added
 * in the order of the requests.
 */
#include "commands/GetPartNumberWithFeatureReportProtocol.h"

#include <algorithm>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetPartNumberWithFeatureReportProtocol::GetPartNumberWithFeatureReportProtocol() { }

GetPartNumberWithFeatureReportProtocol::~GetPartNumberWithFeatureReportProtocol() = default;

bool GetPartNumberWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 3;
}

std::vector<uint8_t> GetPartNumberWithFeatureReportProtocol::NextCommandPhrase()
{
    // The counter is read before it is raised, which yields pages 0, 1 and 2.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x01, static_cast<uint8_t>(commandPhrasesHandedOut_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetPartNumberWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetPartNumberWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 3;
}

std::string GetPartNumberWithFeatureReportProtocol::GetResult() const
{
    if (ExpectsResponsePhrase()) {
        throw ProtocolException(
            "GetPartNumberWithFeatureReportProtocol::GetResult called before all response phrases were added",
            "GetPartNumberWithFeatureReportProtocol", 41, "GetResult");
    }
    std::string bytes;
    for (size_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> const& reply =
            RequireFeatureReportReplyAt(responsePhrases_, i, kFeatureReportPhraseSize,
                                        "GetPartNumberWithFeatureReportProtocol", 47, "GetResult");
        // Whole pages are appended, zeros included; the cut is made once, after joining.
        bytes.append(reply.begin(), reply.begin() + kFeatureReportPhraseSize);
    }
    // Without a zero byte find returns npos, the largest size_t, and min falls back to the full
    // length. A zero in the first page drops the later pages too.
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

} // namespace VelProtocol
