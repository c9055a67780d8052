/*
 * Sends the beeper volume in one feature report and compares the reader's acknowledgement with a
 * fixed expected phrase. AddResponsePhrase stores the reply without looking at it, so a bad one is
 * noticed only when ValidateResponse runs.
 */
#include "commands/SetBeeperVolumeWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

SetBeeperVolumeWithFeatureReportProtocol::SetBeeperVolumeWithFeatureReportProtocol(BeepVolume volume) : volume_(volume)
{
}

SetBeeperVolumeWithFeatureReportProtocol::~SetBeeperVolumeWithFeatureReportProtocol() = default;

bool SetBeeperVolumeWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> SetBeeperVolumeWithFeatureReportProtocol::NextCommandPhrase()
{
    // The volume goes out as its raw enum value in one byte, with no range test here.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x86, static_cast<uint8_t>(volume_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetBeeperVolumeWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool SetBeeperVolumeWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void SetBeeperVolumeWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response received", "SetBeeperVolumeWithFeatureReportProtocol", 34,
                                "ValidateResponse");
    }
    // Comparing whole vectors tests length, code and padding at once: a seven-byte reply or one
    // nonzero trailing byte throws.
    if (responsePhrases_[0] != MakeFeatureReportPhrase({0x8C, 0x06})) {
        throw ProtocolException("Invalid response received", "SetBeeperVolumeWithFeatureReportProtocol", 44,
                                "ValidateResponse");
    }
}

} // namespace VelProtocol
