/*
 * Reads card data in one or four exchanges, depending on the requested size, and joins the replies
 * into a fixed 32-byte buffer. PhraseCount() is the common limit for sending, receiving and
 * assembling, so the three stay in step. Replies are placed by order of arrival, so they must be
 * added in the order the requests were handed out.
 */
#include "commands/GetCardDataWithFeatureReportProtocol.h"

#include <algorithm>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetCardDataWithFeatureReportProtocol::GetCardDataWithFeatureReportProtocol(GetCardDataSizeParameters size) : size_(size)
{
}

GetCardDataWithFeatureReportProtocol::~GetCardDataWithFeatureReportProtocol() = default;

bool GetCardDataWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < PhraseCount();
}

std::vector<uint8_t> GetCardDataWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase;
    switch (size_) {
    case GetCardDataSizeParameters::EightBytes:
        phrase = MakeFeatureReportPhrase({0x8F});
        break;
    case GetCardDataSizeParameters::ThirtyTwoBytes:
        // The counter doubles as the block number, 0 to 3, so it must be read before the increment
        // below.
        phrase = MakeFeatureReportPhrase({0x8D, static_cast<uint8_t>(commandPhrasesHandedOut_)});
        break;
    default:
        // Thrown before the counter moves. A caller that asks HasCommandPhrase() first does not
        // get here, as the phrase count is 0 for such a size.
        throw ProtocolException("Unsupported card data read size requested by GetCardData command.",
                                "GetCardDataWithFeatureReportProtocol", 24, "NextCommandPhrase");
    }
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetCardDataWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetCardDataWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < PhraseCount();
}

int32_t GetCardDataWithFeatureReportProtocol::PhraseCount() const
{
    switch (size_) {
    case GetCardDataSizeParameters::EightBytes:
        return 1;
    case GetCardDataSizeParameters::ThirtyTwoBytes:
        return 4;
    default:
        return 0;
    }
}

std::vector<uint8_t> GetCardDataWithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> result(32, 0x00);
    // With an unsupported size the loop does not run and the result is 32 zero bytes.
    for (int32_t i = 0; i < PhraseCount(); ++i) {
        std::vector<uint8_t> const& reply =
            RequireFeatureReportReplyAt(responsePhrases_, static_cast<size_t>(i), kFeatureReportPhraseSize,
                                        "GetCardDataWithFeatureReportProtocol", 67, "GetResult");
        // Reply 2, for example, lands in bytes 16 to 23; four replies fill the buffer exactly.
        std::copy(reply.begin(), reply.begin() + kFeatureReportPhraseSize, result.begin() + i * 8);
    }
    return result;
}

} // namespace VelProtocol
