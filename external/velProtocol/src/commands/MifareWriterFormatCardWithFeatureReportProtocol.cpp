/*
 * Sends the two-byte format request to the MIFARE writer and checks the one reply. It takes no
 * arguments, so every object builds the same request. The caller drives it in order: take the
 * phrase, add the reply, then call ValidateResponse, which reports failure by throwing and success
 * by returning normally.
 */
#include "commands/MifareWriterFormatCardWithFeatureReportProtocol.h"

#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

MifareWriterFormatCardWithFeatureReportProtocol::MifareWriterFormatCardWithFeatureReportProtocol() { }

MifareWriterFormatCardWithFeatureReportProtocol::~MifareWriterFormatCardWithFeatureReportProtocol() = default;

bool MifareWriterFormatCardWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> MifareWriterFormatCardWithFeatureReportProtocol::NextCommandPhrase()
{
    // The counter is raised after the phrase has been built, so if building throws,
    // HasCommandPhrase still answers true.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x88, 0x87});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void MifareWriterFormatCardWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool MifareWriterFormatCardWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void MifareWriterFormatCardWithFeatureReportProtocol::ValidateResponse() const
{
    // Covers both no stored reply and a stored reply without bytes; the order matters because
    // element 0 exists just when the list is not empty.
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("Empty response has been received for MifareWriterFormatCard command.",
                                "MifareWriterFormatCardWithFeatureReportProtocol", 34, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // Requires the full phrase size even though three bytes are read. For example, 88 87 00
    // followed by five more bytes is accepted, while 88 87 05 with the same length throws with
    // error code 5.
    if (reply.size() == kFeatureReportPhraseSize && reply[0] == 0x88 && reply[1] == 0x87) {
        if (reply[2] != 0x00) {
            throw ProtocolException(std::string("MifareWriterFormatCard command was failed with error code: ") +
                                        std::to_string(reply[2]),
                                    "MifareWriterFormatCardWithFeatureReportProtocol", 42, "ValidateResponse");
        }
        return;
    }
    throw ProtocolException("Invalid ACK data has been received for MifareWriterFormatCard command.",
                            "MifareWriterFormatCardWithFeatureReportProtocol", 38, "ValidateResponse");
}

} // namespace VelProtocol
