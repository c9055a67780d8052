/*
 * Gathers the serial number from five replies in the serial binary format. BuildPhrase numbers
 * each request, ValidateResponse checks the whole set, and GetResult concatenates the text.
 * GetResult makes no checks itself, so ValidateResponse has to run before it for a missing or
 * refused reply to be noticed.
 */
#include "commands/GetESNWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetESNWithSerialBinaryProtocol";
constexpr int kPhraseCount = 5;
} // namespace

GetESNWithSerialBinaryProtocol::GetESNWithSerialBinaryProtocol() = default;

GetESNWithSerialBinaryProtocol::~GetESNWithSerialBinaryProtocol() = default;

bool GetESNWithSerialBinaryProtocol::HasCommandPhrase() const { return commandPhrasesHandedOut_ < kPhraseCount; }

bool GetESNWithSerialBinaryProtocol::ExpectsResponsePhrase() const { return responsePhrasesAdded_ < kPhraseCount; }

// Only reads the count, which must advance between phrases or each request would ask for part 0;
// the indices run from 0 to 4.
std::vector<uint8_t> GetESNWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x08, static_cast<uint8_t>(commandPhrasesHandedOut_), 0x00, 0x00};
}

void GetESNWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.size() != kPhraseCount) {
        throw ProtocolException(
            "Attempted to get result of GetESN before all responses were received", kFile, 40, "ValidateResponse");
    }
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply = responsePhrases_[i];
        // Has to precede the acknowledge test, since reading byte 0 of an empty vector is
        // undefined.
        if (reply.empty()) {
            throw ProtocolException(
                fmt::format("Response phrase at index {} is empty", i), kFile, 46, "ValidateResponse");
        }
        if (reply[0] != 0x08) {
            throw ProtocolException(
                "Invalid ACK data received from reader after GetESN command", kFile, 50, "ValidateResponse");
        }
    }
}

std::string GetESNWithSerialBinaryProtocol::GetResult() const
{
    std::string text;
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        // Starting at 1 leaves out the acknowledge. Zero bytes are dropped wherever they stand, so
        // a reply of 08 41 00 42 adds "AB" and the length of the result can vary.
        for (size_t i = 1; i < reply.size(); ++i) {
            if (reply[i] != 0x00) {
                text.push_back(static_cast<char>(reply[i]));
            }
        }
    }
    return text;
}

} // namespace VelProtocol
