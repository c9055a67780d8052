/*
 * Runs a one-request, one-reply exchange that asks for the transparent mode state and decodes the
 * answer. The phrase is built in NextCommandPhrase, the reply is stored through AddResponsePhrase,
 * and GetResult turns it into a record. The two phrase counters tell the caller whether there is
 * still something to send or to wait for. GetResult does its own checks and does not call
 * ValidateResponse, which looks at the reply's presence and size but not at its content.
 */
#include "commands/GetTransparentModeStatusWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetTransparentModeStatusWithFeatureReportProtocol::GetTransparentModeStatusWithFeatureReportProtocol() { }

GetTransparentModeStatusWithFeatureReportProtocol::~GetTransparentModeStatusWithFeatureReportProtocol() = default;

bool GetTransparentModeStatusWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

// Does not test the counter itself, so HasCommandPhrase has to be asked first; a further call
// would build the same request again.
std::vector<uint8_t> GetTransparentModeStatusWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x8C, 0x00});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetTransparentModeStatusWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetTransparentModeStatusWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

void GetTransparentModeStatusWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received.", "GetTransparentModeStatusWithFeatureReportProtocol",
                                39, "ValidateResponse");
    }
    if (responsePhrases_[0].size() != kFeatureReportPhraseSize) {
        throw ProtocolException("Invalid response phrase size. Expected 8 bytes.",
                                "GetTransparentModeStatusWithFeatureReportProtocol", 43, "ValidateResponse");
    }
}

TransparentModeStatusInformation GetTransparentModeStatusWithFeatureReportProtocol::GetResult() const
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, 0, "GetTransparentModeStatusWithFeatureReportProtocol", 50,
                                  "GetResult");
    TransparentModeStatusInformation result;
    // Vector equality compares length too, so just a full eight-byte zero reply counts as "not
    // supported". This test must come before the header test, which would reject a leading 00 as a
    // bad acknowledgement.
    if (reply == std::vector<uint8_t>(kFeatureReportPhraseSize, 0x00)) {
        return result;
    }
    // A reply too short to hold the header is not an acknowledgement either.
    if (reply.size() < 2 || reply[0] != 0x8C || reply[1] != 0x00) {
        throw ProtocolException("Invalid ACK data has been received.",
                                "GetTransparentModeStatusWithFeatureReportProtocol", 55, "GetResult");
    }
    // The header test proves two bytes at most, so four are required here before bytes 2 and 3 are
    // read. A reply starting 8C 00 01 02 gives Supported 1, State 1 and Status 2.
    RequireFeatureReportReply(responsePhrases_, 4, "GetTransparentModeStatusWithFeatureReportProtocol", 50,
                              "GetResult");
    result.Supported = 1;
    result.State = static_cast<TransparentModeState>(reply[2]);
    result.Status = static_cast<TransparentModeStatus>(reply[3]);
    return result;
}

} // namespace VelProtocol
