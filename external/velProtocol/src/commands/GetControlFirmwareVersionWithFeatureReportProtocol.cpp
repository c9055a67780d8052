/*
 * Queries the firmware version for the module type chosen at construction, in one request and one
 * reply. The type goes into the request only; GetResult does not compare the reply with it.
 */
#include "commands/GetControlFirmwareVersionWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetControlFirmwareVersionWithFeatureReportProtocol::GetControlFirmwareVersionWithFeatureReportProtocol(
    FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetControlFirmwareVersionWithFeatureReportProtocol::~GetControlFirmwareVersionWithFeatureReportProtocol() = default;

bool GetControlFirmwareVersionWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetControlFirmwareVersionWithFeatureReportProtocol::NextCommandPhrase()
{
    // The module type travels as the fourth byte, after 89 03 00. The cast keeps only the low 8
    // bits, so a type value has to lie within 0 to 255 to be sent unchanged.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x03, 0x00, static_cast<uint8_t>(moduleType_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetControlFirmwareVersionWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetControlFirmwareVersionWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // Both tests must hold: a reply already stored ends the wait even if the count still reads 0.
    return responsePhrasesAdded_ < 1 && responsePhrases_.empty();
}

MicrocontrollerFirmwareVersion GetControlFirmwareVersionWithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetControlFirmwareVersionWithFeatureReportProtocol", 41, "GetResult");
    return MicrocontrollerFirmwareVersion::FromVector(reply, "GetControlFirmwareVersionWithFeatureReportProtocol");
}

} // namespace VelProtocol
