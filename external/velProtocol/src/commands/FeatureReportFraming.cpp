/*
 * Pads requests to the fixed report size and guards access to stored replies. Both guards end in
 * RequireFeatureReportReplyAt, which throws for a missing or short reply and otherwise hands back
 * the stored one.
 */
#include "commands/FeatureReportFraming.h"

#include <string>

#include "commands/ProtocolException.h"

namespace VelProtocol {

std::vector<uint8_t> MakeFeatureReportPhrase(std::initializer_list<uint8_t> leadingBytes)
{
    std::vector<uint8_t> phrase(leadingBytes);
    // Given 89 01, this appends six zero bytes. A list longer than eight bytes would be cut to its
    // first eight.
    phrase.resize(kFeatureReportPhraseSize, 0x00);
    return phrase;
}

std::vector<uint8_t> const& RequireFeatureReportReply(std::vector<std::vector<uint8_t>> const& replies, size_t length,
                                                      char const* file, int line, char const* function)
{
    return RequireFeatureReportReplyAt(replies, 0, length, file, line, function);
}

std::vector<uint8_t> const& RequireFeatureReportReplyAt(std::vector<std::vector<uint8_t>> const& replies, size_t index,
                                                        size_t length, char const* file, int line,
                                                        char const* function)
{
    if (index >= replies.size()) {
        throw ProtocolException(std::string("No response has been received for ") + file, file, line, function);
    }
    // The result refers into the caller's list, so it is valid only while that list and its
    // element stay in place.
    std::vector<uint8_t> const& reply = replies[index];
    // Only a minimum is enforced; a longer reply passes.
    if (reply.size() < length) {
        throw ProtocolException(std::string("Response received for ") + file + " is too short: expected " +
                                    std::to_string(length) + " bytes, received " + std::to_string(reply.size()),
                                file, line, function);
    }
    return reply;
}

} // namespace VelProtocol
