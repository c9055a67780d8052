/*
 * Requests the firmware version of the Bluetooth module chosen at construction and decodes the
 * single reply into a version record. The counters allow one phrase each way. AddResponsePhrase
 * stores the reply without inspecting it, so its checking is left to GetResult and the helpers it
 * calls.
 */
#include "commands/GetBluetoothFirmwareVersionWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetBluetoothFirmwareVersionWithFeatureReportProtocol::GetBluetoothFirmwareVersionWithFeatureReportProtocol(
    FirmwareVersionModuleType moduleType)
    : moduleType_(moduleType)
{
}

GetBluetoothFirmwareVersionWithFeatureReportProtocol::~GetBluetoothFirmwareVersionWithFeatureReportProtocol() = default;

bool GetBluetoothFirmwareVersionWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetBluetoothFirmwareVersionWithFeatureReportProtocol::NextCommandPhrase()
{
    // The module type travels as its numeric value in the fourth byte, so that value has to fit in
    // one byte.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x03, 0x02, static_cast<uint8_t>(moduleType_)});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetBluetoothFirmwareVersionWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetBluetoothFirmwareVersionWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

BluetoothFirmwareVersion GetBluetoothFirmwareVersionWithFeatureReportProtocol::GetResult() const
{
    // Asks for a full-size phrase, since the whole reply is passed on for decoding.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetBluetoothFirmwareVersionWithFeatureReportProtocol", 41, "GetResult");
    return BluetoothFirmwareVersion::FromVector(reply, "GetBluetoothFirmwareVersionWithFeatureReportProtocol");
}

} // namespace VelProtocol
