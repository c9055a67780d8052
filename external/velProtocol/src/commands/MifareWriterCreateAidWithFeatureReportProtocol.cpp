/*
 * Packs an application record into one create-application request and checks the reply that comes
 * back. The packing happens in NextCommandPhrase, which also advances the counter behind
 * HasCommandPhrase. ValidateResponse works on the first stored reply and throws when there is
 * none.
 */
#include "commands/MifareWriterCreateAidWithFeatureReportProtocol.h"

#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

MifareWriterCreateAidWithFeatureReportProtocol::MifareWriterCreateAidWithFeatureReportProtocol(
    MifareWriterAidInformation aid)
    : aid_(aid)
{
}

MifareWriterCreateAidWithFeatureReportProtocol::~MifareWriterCreateAidWithFeatureReportProtocol() = default;

bool MifareWriterCreateAidWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> MifareWriterCreateAidWithFeatureReportProtocol::NextCommandPhrase()
{
    // With AID 0x123456, key number 3 and operation type 2, the request is 88 81 12 34 56, the
    // fifth byte, 32, then the key type. The top eight bits of the AID are not sent. The operation
    // type must fit in four bits, since a larger value would be ORed into the key number's nibble.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase(
        {0x88, 0x81, static_cast<uint8_t>((aid_.AID >> 16) & 0xFF), static_cast<uint8_t>((aid_.AID >> 8) & 0xFF),
         static_cast<uint8_t>(aid_.AID & 0xFF), aid_.FifthByte,
         static_cast<uint8_t>((aid_.CardKeyNo << 4) | aid_.OperationType), aid_.KeyType});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void MifareWriterCreateAidWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool MifareWriterCreateAidWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void MifareWriterCreateAidWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("Empty response has been received for MifareWriterCreateAid command.",
                                "MifareWriterCreateAidWithFeatureReportProtocol", 39, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // Three bytes are enough here because nothing beyond byte 2 is read; the size test comes first
    // so that the indexing stays in range.
    if (reply.size() >= 3 && reply[0] == 0x88 && reply[1] == 0x81) {
        if (reply[2] != 0x00) {
            throw ProtocolException(std::string("MifareWriterCreateAid command was failed with error code: ") +
                                        std::to_string(reply[2]),
                                    "MifareWriterCreateAidWithFeatureReportProtocol", 48, "ValidateResponse");
        }
        return;
    }
    throw ProtocolException("Invalid ACK data has been received for MifareWriterCreateAid command.",
                            "MifareWriterCreateAidWithFeatureReportProtocol", 43, "ValidateResponse");
}

} // namespace VelProtocol
