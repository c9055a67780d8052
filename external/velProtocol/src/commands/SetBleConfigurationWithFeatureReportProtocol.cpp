/*
 * Writes the BLE settings, tap-in RSSI and transmit power in one feature report and checks the
 * acknowledgement. Unlike a command that stores any reply, this one refuses a wrong length on
 * arrival, and ValidateResponse later tests the contents.
 */
#include "commands/SetBleConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

SetBleConfigurationWithFeatureReportProtocol::SetBleConfigurationWithFeatureReportProtocol(
    BleConfiguration configuration)
    : configuration_(configuration)
{
}

SetBleConfigurationWithFeatureReportProtocol::~SetBleConfigurationWithFeatureReportProtocol() = default;

bool SetBleConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> SetBleConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    // The mask 0x9F clears bits 5 and 6 of the settings, so 0xFF is sent as 0x9F and 0x60 as 0x00.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase(
        {0x8C, 0x87, static_cast<uint8_t>(configuration_.Settings & 0x9F),
         static_cast<uint8_t>(configuration_.TapInRssi), static_cast<uint8_t>(configuration_.TxPower)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetBleConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // Throwing before the store leaves the bad reply unrecorded, so the command still expects one.
    if (phrase.size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Invalid response phrase size for SetBleConfiguration command",
                                "SetBleConfigurationWithFeatureReportProtocol", 45, "AddResponsePhrase");
    }
    StoreResponsePhrase(phrase);
}

bool SetBleConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ == 0;
}

void SetBleConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response received", "SetBleConfigurationWithFeatureReportProtocol", 54,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // The size test comes first so that short-circuiting keeps the byte reads within the reply.
    bool valid = reply.size() == kFeatureReportPhraseSize && reply[0] == 0x8C && reply[1] == 0x87;
    // Starts at 3, so byte 2 may hold any value; the loop stops at the first nonzero byte, or at
    // once if the header was wrong.
    for (size_t i = 3; valid && i < kFeatureReportPhraseSize; ++i) {
        valid = reply[i] == 0x00;
    }
    if (!valid) {
        throw ProtocolException("Invalid response received", "SetBleConfigurationWithFeatureReportProtocol", 66,
                                "ValidateResponse");
    }
}

} // namespace VelProtocol
