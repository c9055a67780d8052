/*
 * Asks for the firmware version of the module chosen at construction and leaves the decoding of
 * the reply to MicrocontrollerFirmwareVersion. One phrase is handed out and one reply expected,
 * tracked by the inherited counters.
 */
#include "commands/GetRadioFirmwareVersionWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetRadioFirmwareVersionWithFeatureReportProtocol::GetRadioFirmwareVersionWithFeatureReportProtocol(
    FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetRadioFirmwareVersionWithFeatureReportProtocol::~GetRadioFirmwareVersionWithFeatureReportProtocol() = default;

bool GetRadioFirmwareVersionWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetRadioFirmwareVersionWithFeatureReportProtocol::NextCommandPhrase()
{
    // The module type is sent as its numeric value in one byte, so the enumerator values are part
    // of the protocol and must not be renumbered.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x03, 0x01, static_cast<uint8_t>(moduleType_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetRadioFirmwareVersionWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetRadioFirmwareVersionWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

MicrocontrollerFirmwareVersion GetRadioFirmwareVersionWithFeatureReportProtocol::GetResult() const
{
    // The reply is fetched with the full phrase size as its required length before it goes to the
    // decoder.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetRadioFirmwareVersionWithFeatureReportProtocol", 41, "GetResult");
    return MicrocontrollerFirmwareVersion::FromVector(reply, "GetRadioFirmwareVersionWithFeatureReportProtocol");
}

} // namespace VelProtocol
