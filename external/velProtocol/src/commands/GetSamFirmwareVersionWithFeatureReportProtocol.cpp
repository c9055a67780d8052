/*
 * One request goes out, one reply is stored, and a getter then decodes that reply as the SAM
 * version type the caller asks for. The request and reply counters and the stored replies carry
 * the state from call to call, so a getter is meant to run after AddResponsePhrase. The SAM kind
 * goes into the request and plays no part in the decoding.
 */
#include "commands/GetSamFirmwareVersionWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetSamFirmwareVersionWithFeatureReportProtocol::GetSamFirmwareVersionWithFeatureReportProtocol(uint8_t samKind)
    : samKind_(samKind)
{
}

GetSamFirmwareVersionWithFeatureReportProtocol::~GetSamFirmwareVersionWithFeatureReportProtocol() = default;

bool GetSamFirmwareVersionWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetSamFirmwareVersionWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x03, 0x04, samKind_});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetSamFirmwareVersionWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetSamFirmwareVersionWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // Does not depend on the request having been handed out: a new object already answers true,
    // and a counted or stored reply turns it false.
    return responsePhrasesAdded_ < 1 && responsePhrases_.empty();
}

FelicaSamFirmwareVersion GetSamFirmwareVersionWithFeatureReportProtocol::GetFelicaSamResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetSamFirmwareVersionWithFeatureReportProtocol", 40, "GetFelicaSamResult");
    return FelicaSamFirmwareVersion::FromVector(reply, "GetSamFirmwareVersionWithFeatureReportProtocol");
}

void GetSamFirmwareVersionWithFeatureReportProtocol::GetSamResult(NxpSamFirmwareVersion& nxp,
                                                                  HidSeSamFirmwareVersion& hidSe) const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetSamFirmwareVersionWithFeatureReportProtocol", 49, "GetSamResult");
    // Both outputs are decoded from the same reply, whatever kind was requested, so the caller
    // must use the one that matches the kind it passed to the constructor.
    nxp = NxpSamFirmwareVersion::FromVector(reply, "GetSamFirmwareVersionWithFeatureReportProtocol");
    hidSe = HidSeSamFirmwareVersion::FromVector(reply, "GetSamFirmwareVersionWithFeatureReportProtocol");
}

} // namespace VelProtocol
