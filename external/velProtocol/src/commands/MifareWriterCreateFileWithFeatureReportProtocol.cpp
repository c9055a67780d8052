/*
 * Sends one create-file request to the MIFARE writer and checks its acknowledgement. The file
 * record is kept from construction until NextCommandPhrase places it behind the 88 83 header, and
 * the reply then passes through AddResponsePhrase to ValidateResponse. Sending and receiving are
 * counted separately, so HasCommandPhrase can already be false while ExpectsResponsePhrase is
 * still true.
 */
#include "commands/MifareWriterCreateFileWithFeatureReportProtocol.h"

#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

MifareWriterCreateFileWithFeatureReportProtocol::MifareWriterCreateFileWithFeatureReportProtocol(
    MifareWriterFileInformation file)
    : file_(file)
{
}

MifareWriterCreateFileWithFeatureReportProtocol::~MifareWriterCreateFileWithFeatureReportProtocol() = default;

bool MifareWriterCreateFileWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> MifareWriterCreateFileWithFeatureReportProtocol::NextCommandPhrase()
{
    // Two header bytes and six record bytes make eight, the full phrase, so there is no room for a
    // further field. The order is part of the request, and the values are not range-checked here.
    std::vector<uint8_t> phrase =
        MakeFeatureReportPhrase({0x88, 0x83, file_.FirstByte, file_.FileLength, file_.WriteKey, file_.FourthByte,
                                 file_.EncryptionMode, file_.FeatureFlag});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void MifareWriterCreateFileWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool MifareWriterCreateFileWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void MifareWriterCreateFileWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("Invalid response size", "MifareWriterCreateFileWithFeatureReportProtocol", 39,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // A wrong length or a foreign header is reported as invalid ACK data, which keeps it apart
    // from a genuine refusal, where the header matches and byte 2 is not zero.
    if (reply.size() == kFeatureReportPhraseSize && reply[0] == 0x88 && reply[1] == 0x83) {
        if (reply[2] != 0x00) {
            throw ProtocolException(std::string("Command was failed with error code: ") + std::to_string(reply[2]),
                                    "MifareWriterCreateFileWithFeatureReportProtocol", 49, "ValidateResponse");
        }
        return;
    }
    throw ProtocolException("Invalid ACK data", "MifareWriterCreateFileWithFeatureReportProtocol", 44,
                            "ValidateResponse");
}

} // namespace VelProtocol
