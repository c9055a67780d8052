/*
 * Builds one feature-report beep command that packs count and duration into a single byte, then
 * expects one phrase in reply.
 */
#include "commands/BeepWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

BeepWithFeatureReportProtocol::BeepWithFeatureReportProtocol(int32_t count, BEEP_DURATION duration)
    : count_(count), duration_(duration)
{
}

BeepWithFeatureReportProtocol::~BeepWithFeatureReportProtocol() = default;

bool BeepWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> BeepWithFeatureReportProtocol::NextCommandPhrase()
{
    if (duration_ == BEEP_DURATION::Long) {
        // Bit 7 of the count byte marks a long beep: a count of 3 goes out as 0x83, or as 0x03 for
        // another duration.
        count_ |= 0x80;
    }
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x03, static_cast<uint8_t>(count_)});
    // From here HasCommandPhrase returns false, so a caller that polls it sends the beep once.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void BeepWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool BeepWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

} // namespace VelProtocol
