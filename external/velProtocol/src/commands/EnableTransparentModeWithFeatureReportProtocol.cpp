/*
 * Sends one request carrying the enable byte and accepts only a reply identical to it.
 * NextCommandPhrase and ValidateResponse build the eight bytes with the same helper and the same
 * leading bytes, so a change to one must be made in the other. The reply has to be added before
 * ValidateResponse is called, which otherwise throws.
 */
#include "commands/EnableTransparentModeWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

EnableTransparentModeWithFeatureReportProtocol::EnableTransparentModeWithFeatureReportProtocol(uint8_t enable)
    : enable_(enable)
{
}

EnableTransparentModeWithFeatureReportProtocol::~EnableTransparentModeWithFeatureReportProtocol() = default;

bool EnableTransparentModeWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> EnableTransparentModeWithFeatureReportProtocol::NextCommandPhrase()
{
    // With enable 1 the phrase is 8C 80 01 followed by five zero bytes.
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x80, enable_});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void EnableTransparentModeWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool EnableTransparentModeWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void EnableTransparentModeWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received.", "EnableTransparentModeWithFeatureReportProtocol", 39,
                                "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_[0];
    if (reply.size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Invalid response phrase size. Expected 8 bytes.",
                                "EnableTransparentModeWithFeatureReportProtocol", 43, "ValidateResponse");
    }
    // This test must stay ahead of the comparison below. An all-zero reply would fail that one
    // too, and the caller would be told of a bad ACK instead of a missing feature.
    if (reply == std::vector<uint8_t>(kFeatureReportPhraseSize, 0x00)) {
        throw ProtocolException("Transparent mode is not supported on this device.",
                                "EnableTransparentModeWithFeatureReportProtocol", 47, "ValidateResponse");
    }
    // The whole vector is compared, so a different enable byte or a nonzero trailing byte is
    // rejected as well.
    if (reply != MakeFeatureReportPhrase({0x8C, 0x80, enable_})) {
        throw ProtocolException("Invalid ACK data has been received.", "EnableTransparentModeWithFeatureReportProtocol",
                                52, "ValidateResponse");
    }
}

} // namespace VelProtocol
