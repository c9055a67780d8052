/*
 * Collects a text from three replies, each an acknowledge byte followed by characters. The phrase
 * counter selects the page to request, and the replies are joined in the order they were stored.
 * GetResult checks only for oversized replies, so the count and acknowledge checks of
 * ValidateResponse belong before it.
 */
#include "commands/GetPartNumberWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetPartNumberWithSerialBinaryProtocol";
constexpr int kPhraseCount = 3;
// An acknowledge and 8 characters.
constexpr size_t kMaxReplySize = 9;
} // namespace

GetPartNumberWithSerialBinaryProtocol::GetPartNumberWithSerialBinaryProtocol() = default;

GetPartNumberWithSerialBinaryProtocol::~GetPartNumberWithSerialBinaryProtocol() = default;

bool GetPartNumberWithSerialBinaryProtocol::HasCommandPhrase() const { return commandPhrasesHandedOut_ < kPhraseCount; }

bool GetPartNumberWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < kPhraseCount;
}

std::vector<uint8_t> GetPartNumberWithSerialBinaryProtocol::BuildPhrase()
{
    // The page index is the count of phrases already handed out, so it must not be raised until
    // the phrase is built.
    return {0xFA, 0x0C, 0x01, static_cast<uint8_t>(commandPhrasesHandedOut_), 0x00};
}

void GetPartNumberWithSerialBinaryProtocol::ValidateResponse() const
{
    // More than three replies are refused just like fewer.
    if (responsePhrases_.size() != kPhraseCount) {
        throw ProtocolException("Attempted to get result of GetPartNumber before all responses were received", kFile,
            39, "ValidateResponse");
    }
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply = responsePhrases_[i];
        // Emptiness is ruled out before byte 0 is read; the index in the message counts from 0.
        if (reply.empty()) {
            throw ProtocolException(
                fmt::format("Response phrase at index {} is empty", i), kFile, 45, "ValidateResponse");
        }
        if (reply[0] != 0x0C) {
            throw ProtocolException(
                "Invalid ACK data received from reader after GetPartNumber command", kFile, 49, "ValidateResponse");
        }
    }
}

std::string GetPartNumberWithSerialBinaryProtocol::GetResult() const
{
    std::string text;
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        // This is an upper limit only: a shorter reply adds the characters it has, and one with
        // just the acknowledge adds none.
        if (reply.size() > kMaxReplySize) {
            throw ProtocolException(
                fmt::format("Expected 1-byte ACK and an 8 byte part number in response phrase but received {} bytes",
                    reply.size()),
                kFile, 62, "GetResult");
        }
        // Starting at 1 skips the acknowledge. A zero is left out but does not end the text: 0C 41
        // 00 42 gives "AB".
        for (size_t i = 1; i < reply.size(); ++i) {
            if (reply[i] != 0x00) {
                text.push_back(static_cast<char>(reply[i]));
            }
        }
    }
    return text;
}

} // namespace VelProtocol
