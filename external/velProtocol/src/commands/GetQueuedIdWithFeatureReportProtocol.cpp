/*
 * Reads a queued card in five exchanges: four pages of card data, then a status page requested
 * with the flags. The phrase counter decides which request comes next, and GetResult relies on the
 * replies being stored in that same order.
 */
#include "commands/GetQueuedIdWithFeatureReportProtocol.h"

#include <algorithm>

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetQueuedIdWithFeatureReportProtocol::GetQueuedIdWithFeatureReportProtocol(QueuedIdFlagParameters flags) : flags_(flags)
{
}

GetQueuedIdWithFeatureReportProtocol::~GetQueuedIdWithFeatureReportProtocol() = default;

bool GetQueuedIdWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 5;
}

std::vector<uint8_t> GetQueuedIdWithFeatureReportProtocol::NextCommandPhrase()
{
    // Counts 0 to 3 go out as the page number; at 4 the page is fixed and the flags byte follows
    // it.
    std::vector<uint8_t> phrase = commandPhrasesHandedOut_ < 4
        ? MakeFeatureReportPhrase({0x8C, 0x02, static_cast<uint8_t>(commandPhrasesHandedOut_)})
        : MakeFeatureReportPhrase({0x8C, 0x02, 0x04, static_cast<uint8_t>(flags_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetQueuedIdWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetQueuedIdWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 5;
}

QueuedIdInformation GetQueuedIdWithFeatureReportProtocol::GetResult() const
{
    QueuedIdInformation result;
    for (size_t i = 0; i < 4; ++i) {
        // There is no separate test for completion; each reply is demanded by index and size as it
        // is needed.
        std::vector<uint8_t> const& reply = RequireFeatureReportReplyAt(
            responsePhrases_, i, kFeatureReportPhraseSize, "GetQueuedIdWithFeatureReportProtocol", 44, "GetResult");
        // Each page fills its own eight bytes, so reply 2 goes to CardData 16 to 23.
        std::copy(reply.begin(), reply.begin() + kFeatureReportPhraseSize, result.CardData + i * 8);
    }
    std::vector<uint8_t> const& status = RequireFeatureReportReplyAt(
        responsePhrases_, 4, kFeatureReportPhraseSize, "GetQueuedIdWithFeatureReportProtocol", 48, "GetResult");
    // The low byte comes first: 34 12 gives 0x1234.
    result.Value = static_cast<uint16_t>(status[0] | (status[1] << 8));
    result.ByteA = status[2];
    result.ByteB = status[3];
    result.ByteC = status[7];
    return result;
}

} // namespace VelProtocol
