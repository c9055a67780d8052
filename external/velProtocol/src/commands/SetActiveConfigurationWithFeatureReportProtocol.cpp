/*
 * Selects a configuration with one feature report and decodes the information the reader returns.
 * The phrase goes out first, the reply is stored unchecked, and its checking waits for
 * ValidateResponse. ParseResult does not call ValidateResponse itself, so a caller that wants the
 * reply header tested runs that first.
 */
#include "commands/SetActiveConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

SetActiveConfigurationWithFeatureReportProtocol::SetActiveConfigurationWithFeatureReportProtocol(
    uint8_t configurationNumber)
    : configurationNumber_(configurationNumber)
{
}

SetActiveConfigurationWithFeatureReportProtocol::~SetActiveConfigurationWithFeatureReportProtocol() = default;

bool SetActiveConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> SetActiveConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    // The phrase is built before the count changes, so if building it throws, the command still
    // has its phrase to hand out.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x81, configurationNumber_});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetActiveConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool SetActiveConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void SetActiveConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    // The count tells a command that is still waiting from one whose reply is unusable, and each
    // case has its own message.
    if (responsePhrasesAdded_ < 1) {
        throw ProtocolException(
            "Result parsing of ActiveConfigurationInformation cannot occur until the command is finished.",
            "SetActiveConfigurationWithFeatureReportProtocol", 40, "ValidateResponse");
    }
    // This has to precede the header test, which indexes bytes 0 and 1 of the stored reply.
    if (responsePhrases_.size() != 1 || responsePhrases_[0].size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Result parsing of ActiveConfigurationInformation failed because the command did not "
                                "receive a response from the reader.",
                                "SetActiveConfigurationWithFeatureReportProtocol", 46, "ValidateResponse");
    }
    if (responsePhrases_[0][0] != 0x89 || responsePhrases_[0][1] != 0x81) {
        throw ProtocolException("Invalid response packet received for SetActiveConfiguration command.",
                                "SetActiveConfigurationWithFeatureReportProtocol", 50, "ValidateResponse");
    }
}

ActiveConfigurationInformation SetActiveConfigurationWithFeatureReportProtocol::ParseResult() const
{
    // Tested separately from the length so that a missing reply gets its own message.
    if (responsePhrases_.empty()) {
        throw ProtocolException(
            "Result parsing of ActiveConfigurationInformation cannot occur because no response was received.",
            "SetActiveConfigurationWithFeatureReportProtocol", 59, "ParseResult");
    }
    // The full phrase size is demanded because the fields below read as far as index 7.
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, kFeatureReportPhraseSize,
                                  "SetActiveConfigurationWithFeatureReportProtocol", 65, "ParseResult");
    ActiveConfigurationInformation result;
    result.FirstValue = reply[2];
    result.ConfigurationCount = reply[3];
    // Low byte first: 34 in byte 5 and 12 in byte 6 (hex) give 0x1234. Byte 4 is not copied into
    // the result.
    result.WordValue = static_cast<uint16_t>(reply[5] | (reply[6] << 8));
    result.LastValue = reply[7];
    return result;
}

} // namespace VelProtocol
