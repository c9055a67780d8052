/*
 * Sends one change-key request to the MIFARE writer and judges the single reply. The key record
 * given at construction is held until NextCommandPhrase lays its four fields out behind the 88 82
 * header. ValidateResponse is a separate step for after the reply has been added; before that it
 * throws.
 */
#include "commands/MifareWriterChangeKeyWithFeatureReportProtocol.h"

#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

MifareWriterChangeKeyWithFeatureReportProtocol::MifareWriterChangeKeyWithFeatureReportProtocol(
    MifareWriterKeyInformation key)
    : key_(key)
{
}

MifareWriterChangeKeyWithFeatureReportProtocol::~MifareWriterChangeKeyWithFeatureReportProtocol() = default;

bool MifareWriterChangeKeyWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> MifareWriterChangeKeyWithFeatureReportProtocol::NextCommandPhrase()
{
    // The fields go out unchanged and without a range check, so the limits stated for the record
    // must already hold.
    std::vector<uint8_t> phrase =
        MakeFeatureReportPhrase({0x88, 0x82, key_.CardKeyNo, key_.SecondByte, key_.ThirdByte, key_.FeatureFlag});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void MifareWriterChangeKeyWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool MifareWriterChangeKeyWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void MifareWriterChangeKeyWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("Invalid response size", "MifareWriterChangeKeyWithFeatureReportProtocol", 39,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // The length and the echoed header are tested before byte 2 is trusted as an error code. A
    // reply that fails them ends in the ACK error below, whatever its byte 2 holds.
    if (reply.size() == kFeatureReportPhraseSize && reply[0] == 0x88 && reply[1] == 0x82) {
        if (reply[2] != 0x00) {
            // The code appears in decimal: a reply byte of 0x1F is reported as 31.
            throw ProtocolException(std::string("Command failed with error code: ") + std::to_string(reply[2]),
                                    "MifareWriterChangeKeyWithFeatureReportProtocol", 49, "ValidateResponse");
        }
        return;
    }
    throw ProtocolException("Invalid ACK data", "MifareWriterChangeKeyWithFeatureReportProtocol", 44,
                            "ValidateResponse");
}

} // namespace VelProtocol
