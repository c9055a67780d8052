/*
 * Runs one feature report exchange and gathers four status bytes from the reply. The inherited
 * counters limit it to one phrase and one expected reply. ValidateResponse checks the echo and the
 * closing zeros, while GetResult makes only its own lookup with a smaller size, so a caller who
 * wants the echo checked has to call ValidateResponse as well.
 */
#include "commands/GetMifareWriterStatusWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetMifareWriterStatusWithFeatureReportProtocol::GetMifareWriterStatusWithFeatureReportProtocol() { }

GetMifareWriterStatusWithFeatureReportProtocol::~GetMifareWriterStatusWithFeatureReportProtocol() = default;

bool GetMifareWriterStatusWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetMifareWriterStatusWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x88, 0x88});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetMifareWriterStatusWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetMifareWriterStatusWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void GetMifareWriterStatusWithFeatureReportProtocol::ValidateResponse() const
{
    // No reply and a reply without bytes end in the same exception; the order of the tests keeps
    // element 0 from being read in an empty list.
    if (responsePhrases_.empty() || responsePhrases_[0].empty()) {
        throw ProtocolException("Empty response has been received.", "GetMifareWriterStatusWithFeatureReportProtocol",
                                33, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    // The size comes first because the later tests index up to byte 7.
    if (reply.size() < kFeatureReportPhraseSize || reply[0] != 0x88 || reply[1] != 0x88 || reply[6] != 0x00 ||
        reply[7] != 0x00) {
        throw ProtocolException("Invalid ACK data received for GetMifareWriterStatus command.",
                                "GetMifareWriterStatusWithFeatureReportProtocol", 37, "ValidateResponse");
    }
}

MifareWriterStatus GetMifareWriterStatusWithFeatureReportProtocol::GetResult() const
{
    // Six bytes are asked for because the highest index read below is 5.
    std::vector<uint8_t> const& reply = RequireFeatureReportReply(
        responsePhrases_, 6, "GetMifareWriterStatusWithFeatureReportProtocol", 51, "GetResult");
    MifareWriterStatus result;
    // The order is not that of the reply: 88 88 01 02 03 04 00 00 gives 03 02 01 04.
    result.Status[0] = reply[4];
    result.Status[1] = reply[3];
    result.Status[2] = reply[2];
    result.Status[3] = reply[5];
    return result;
}

} // namespace VelProtocol
