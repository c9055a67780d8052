/*
 * Fetches the reader's beeper volume in one exchange: a single request goes out, a single reply is
 * stored, and the volume is taken from that reply. HasCommandPhrase and ExpectsResponsePhrase
 * limit both directions by comparing a counter with 1. GetResult works on the stored reply, so it
 * throws when called before the exchange has run.
 */
#include "commands/GetBeeperVolumeWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetBeeperVolumeWithFeatureReportProtocol::GetBeeperVolumeWithFeatureReportProtocol() { }

GetBeeperVolumeWithFeatureReportProtocol::~GetBeeperVolumeWithFeatureReportProtocol() = default;

bool GetBeeperVolumeWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetBeeperVolumeWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x06});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetBeeperVolumeWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetBeeperVolumeWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

BeepVolume GetBeeperVolumeWithFeatureReportProtocol::GetResult() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received. Did you execute the command?",
                                "GetBeeperVolumeWithFeatureReportProtocol", 40, "GetResult");
    }
    // The 3 passed here covers the highest index read below, byte 2.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, 3, "GetBeeperVolumeWithFeatureReportProtocol", 41, "GetResult");
    return static_cast<BeepVolume>(reply[2]);
}

} // namespace VelProtocol
