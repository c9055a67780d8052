/*
 * Reads the supported card codes in binary pages over the serial protocol. HasCommandPhrase steers
 * the paging: it stops at an end mark or at a reply that is not a page, and throws when the page
 * limit is used up. ValidateResponse then checks the form of every reply, and GetResult gathers
 * the codes without checking the acknowledge, so validate first.
 */
#include "commands/GetSupportedCardsWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetSupportedCardsWithSerialBinaryProtocol";
// 09 04 x, at least one code, SW1 SW2: the shortest page that can carry an end mark.
constexpr size_t kMinimumPageSize = 6;
} // namespace

GetSupportedCardsWithSerialBinaryProtocol::GetSupportedCardsWithSerialBinaryProtocol() = default;

GetSupportedCardsWithSerialBinaryProtocol::~GetSupportedCardsWithSerialBinaryProtocol() = default;

bool GetSupportedCardsWithSerialBinaryProtocol::HasEndMark(std::vector<uint8_t> const& reply)
{
    size_t const n = reply.size();
    if (n < kMinimumPageSize) {
        return false;
    }
    // The bound keeps the status word out of the search, so its bytes cannot count towards an end
    // mark. In a 13-byte page p runs from 2 to 9, and the last pair tested is bytes 9 and 10, just
    // before the status word at 11 and 12.
    for (size_t p = 2; p + 4 <= n; ++p) {
        if (reply[p] == 0x00 && reply[p + 1] == 0x00) {
            return true;
        }
    }
    return false;
}

bool GetSupportedCardsWithSerialBinaryProtocol::HasCommandPhrase() const
{
    if (responsePhrases_.empty()) {
        return true;
    }
    // All stored pages are searched before the limit is tested, so a list that ends on the 256th
    // page does not throw.
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        if (HasEndMark(reply)) {
            return false;
        }
    }
    // A silent reader or an error reply ends the list; asking for more pages
    // would only repeat it.
    std::vector<uint8_t> const& last = responsePhrases_.back();
    if (!Matches(last, 0, {0x09, 0x04})) {
        return false;
    }
    if (commandPhrasesHandedOut_ >= kMaxPages) {
        throw ProtocolException(
            fmt::format("The supported card list read from the device did not end within {} pages.", kMaxPages), kFile,
            45, "HasCommandPhrase");
    }
    return true;
}

bool GetSupportedCardsWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    return commandPhrasesHandedOut_ != responsePhrasesAdded_;
}

std::vector<uint8_t> GetSupportedCardsWithSerialBinaryProtocol::BuildPhrase()
{
    // The page index is the low byte of the count of phrases handed out; the limit in
    // HasCommandPhrase stops the paging before it repeats.
    return {0xFA, 0x09, 0x04, static_cast<uint8_t>(commandPhrasesHandedOut_ & 0xFF), 0x00};
}

void GetSupportedCardsWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException(
            "No response received from reader after GetSupportedCards command", kFile, 50, "ValidateResponse");
    }
    for (size_t i = 0; i < responsePhrases_.size(); ++i) {
        std::vector<uint8_t> const& reply = responsePhrases_[i];
        if (reply.empty()) {
            throw ProtocolException(
                fmt::format("Response phrase at index {} is empty", i), kFile, 56, "ValidateResponse");
        }
        // Byte 11 is the first status byte of a page with four codes: three leading bytes plus 4 *
        // 2 code bytes.
        if (!Matches(reply, 0, {0x09, 0x04}) || !Matches(reply, 11, {0x90})) {
            throw ProtocolException(
                "Invalid ACK data received from reader after GetSupportedCards command", kFile, 61, "ValidateResponse");
        }
    }
}

std::vector<uint16_t> GetSupportedCardsWithSerialBinaryProtocol::GetResult() const
{
    std::vector<uint16_t> codes;
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        size_t const n = reply.size();
        if (n < kMinimumPageSize) {
            continue;
        }
        // Codes start after 09 04 x and stop before the status word. With 13 bytes the offsets are
        // 3, 5, 7 and 9; offset 11 fails because 11 + 2 is not below 13.
        for (size_t offset = 3; offset + 2 < n; offset += 2) {
            uint16_t const code = static_cast<uint16_t>(reply[offset] | (reply[offset + 1] << 8));
            if (code != 0) {
                codes.push_back(code);
            }
        }
    }
    return codes;
}

} // namespace VelProtocol
