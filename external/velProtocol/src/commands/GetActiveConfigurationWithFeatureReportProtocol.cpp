/*
 * Requests the active configuration and decodes the single eight-byte reply. The caller sends the
 * phrase, adds the reply, runs ValidateResponse and then ParseResult. The two checks differ:
 * ParseResult makes sure that enough bytes are present, but only ValidateResponse looks at the two
 * leading bytes that identify the answer.
 */
#include "commands/GetActiveConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetActiveConfigurationWithFeatureReportProtocol::GetActiveConfigurationWithFeatureReportProtocol() { }

GetActiveConfigurationWithFeatureReportProtocol::~GetActiveConfigurationWithFeatureReportProtocol() = default;

bool GetActiveConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetActiveConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x01});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetActiveConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetActiveConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void GetActiveConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    // This separates a command that is still waiting for its reply from one whose stored reply is
    // unusable, which the next test reports.
    if (responsePhrasesAdded_ < 1) {
        throw ProtocolException(
            "Response validation of ActiveConfigurationInformation cannot occur until the command is finished.",
            "GetActiveConfigurationWithFeatureReportProtocol", 41, "ValidateResponse");
    }
    // The size is tested before the header bytes are read; more than one stored reply is refused
    // too.
    if (responsePhrases_.size() != 1 || responsePhrases_[0].size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Response validation of ActiveConfigurationInformation failed because the command did "
                                "not receive a response from the reader.",
                                "GetActiveConfigurationWithFeatureReportProtocol", 47, "ValidateResponse");
    }
    if (responsePhrases_[0][0] != 0x89 || responsePhrases_[0][1] != 0x01) {
        throw ProtocolException("Invalid response packet received for GetActiveConfiguration command.",
                                "GetActiveConfigurationWithFeatureReportProtocol", 51, "ValidateResponse");
    }
}

ActiveConfigurationInformation GetActiveConfigurationWithFeatureReportProtocol::ParseResult() const
{
    // This guard lets ParseResult be called on its own: a missing or short reply throws before
    // byte 7 is read.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "GetActiveConfigurationWithFeatureReportProtocol", 56, "ParseResult");
    ActiveConfigurationInformation result;
    result.FirstValue = reply[2];
    result.ConfigurationCount = reply[3];
    // The low byte comes first: bytes 5 and 6 holding 34 12 give 0x1234. Byte 4 is not decoded.
    result.WordValue = static_cast<uint16_t>(reply[5] | (reply[6] << 8));
    result.LastValue = reply[7];
    return result;
}

} // namespace VelProtocol
