/*
 * Pages a string out of the reader by alternating NextCommandPhrase and AddResponsePhrase until
 * HasCommandPhrase finds a zero byte in the latest reply. The number of requests handed out
 * doubles as the page index, so requests must be sent in the order they are produced.
 * ValidateResponse confirms that the string ended, and GetResult then joins the pages; GetResult
 * does not run that check itself.
 */
#include "commands/GetStringWithFeatureReportProtocol.h"

#include <algorithm>
#include <string>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetStringWithFeatureReportProtocol::GetStringWithFeatureReportProtocol(GetStringIndex index) : index_(index) { }

GetStringWithFeatureReportProtocol::~GetStringWithFeatureReportProtocol() = default;

bool GetStringWithFeatureReportProtocol::HasCommandPhrase() const
{
    if (responsePhrases_.empty()) {
        return true;
    }
    // Only the latest page decides whether to go on. An empty latest reply makes this query throw
    // instead of returning an answer.
    return !ReverseSeekNullTerminator(responsePhrases_.back());
}

std::vector<uint8_t> GetStringWithFeatureReportProtocol::NextCommandPhrase()
{
    // Tested before the phrase is built, because page 256 would wrap to 0 in the one-byte index
    // and read the first page again. Pages 0 to 255 pass; the 257th call throws.
    if (commandPhrasesHandedOut_ >= kMaxPages) {
        throw ProtocolException(std::string("The response received from the device holds no null terminator within ") +
                                    std::to_string(kMaxPages) + " pages",
                                "GetStringWithFeatureReportProtocol", 28, "NextCommandPhrase");
    }
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase(
        {0x8C, 0x04, static_cast<uint8_t>(index_), static_cast<uint8_t>(commandPhrasesHandedOut_)});
    // Incremented after the phrase is built, so the first request carries page 0.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetStringWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetStringWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return commandPhrasesHandedOut_ > responsePhrasesAdded_;
}

bool GetStringWithFeatureReportProtocol::ReverseSeekNullTerminator(std::vector<uint8_t> const& bytes) const
{
    if (bytes.empty()) {
        throw ProtocolException("The byte array received by GetStringWithFeatureReportProtocol is empty.",
                                "GetStringWithFeatureReportProtocol", 77, "ReverseSeekNullTerminator");
    }
    return std::find(bytes.rbegin(), bytes.rend(), 0x00) != bytes.rend();
}

void GetStringWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response received from the device.", "GetStringWithFeatureReportProtocol", 45,
                                "ValidateResponse");
    }
    if (!ReverseSeekNullTerminator(responsePhrases_.back())) {
        throw ProtocolException("The response received from the device does not contain a null terminator. Did you "
                                "read far enough?",
                                "GetStringWithFeatureReportProtocol", 52, "ValidateResponse");
    }
}

std::string GetStringWithFeatureReportProtocol::GetResult() const
{
    std::string result;
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        // Bytes behind the zero are dropped, and so are later replies. For example, replies 41 42
        // and 43 00 58 give "ABC". With no stored reply the result is an empty string, not an
        // exception.
        auto const end = std::find(reply.begin(), reply.end(), 0x00);
        result.append(reply.begin(), end);
        if (end != reply.end()) {
            break;
        }
    }
    return result;
}

} // namespace VelProtocol
