/*
 * Collects a string over several serial exchanges: each phrase asks for the page given by the
 * count of phrases handed out, and the zero-byte search on the latest reply decides whether
 * another one follows. ValidateResponse tells reader errors apart from an unfinished string.
 * GetResult only joins text and checks nothing, so run ValidateResponse before relying on its
 * result.
 */
#include "commands/GetStringWithSerialBinaryProtocol.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetStringWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

GetStringWithSerialBinaryProtocol::GetStringWithSerialBinaryProtocol(GetStringIndex index)
    : index_(index)
{
}

GetStringWithSerialBinaryProtocol::~GetStringWithSerialBinaryProtocol() = default;

bool GetStringWithSerialBinaryProtocol::ReverseSeekNullTerminator(std::vector<uint8_t> const& reply)
{
    if (reply.empty()) {
        throw ProtocolException("The byte array received by GetStringWithSerialBinaryProtocol is empty.", kFile, 81,
            "ReverseSeekNullTerminator");
    }
    for (size_t i = reply.size(); i > 0; --i) {
        if (reply[i - 1] == 0x00) {
            return true;
        }
    }
    return false;
}

bool GetStringWithSerialBinaryProtocol::HasCommandPhrase() const
{
    if (responsePhrases_.empty()) {
        return true;
    }
    // Tested before the page limit, so a string that ends on the 256th page is still accepted. The
    // error replies 67 00 and 6B 00 hold a zero byte too, and therefore also stop the paging.
    if (ReverseSeekNullTerminator(responsePhrases_.back())) {
        return false;
    }
    // A reader that never terminates its string would otherwise be paged for ever.
    if (commandPhrasesHandedOut_ >= kMaxPages) {
        throw ProtocolException(fmt::format("The string read from the device did not end within {} pages.", kMaxPages),
            kFile, 67, "HasCommandPhrase");
    }
    return true;
}

bool GetStringWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    // A request without its reply is always awaited. When the counts are equal, the answer depends
    // on the last stored page: without a zero byte it stays true, so this and HasCommandPhrase can
    // both be true between two pages.
    if (responsePhrasesAdded_ < commandPhrasesHandedOut_) {
        return true;
    }
    if (responsePhrases_.empty()) {
        return false;
    }
    return !ReverseSeekNullTerminator(responsePhrases_.back());
}

std::vector<uint8_t> GetStringWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x0C, 0x04, static_cast<uint8_t>(index_), static_cast<uint8_t>(commandPhrasesHandedOut_ & 0xFF)};
}

void GetStringWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        Fail("No response received from the device.", 41);
    }
    std::vector<uint8_t> const& first = responsePhrases_.front();
    // The acknowledge is tested before the terminator because an error reply such as 67 00
    // contains a zero byte and would pass the later test. Only the first reply is checked for 0C;
    // the empty test keeps first[0] from being read on an empty reply.
    if (first.empty() || first[0] != 0x0C) {
        if (Matches(first, 0, {0x67, 0x00})) {
            Fail("Provided index is invalid - out of range for Get String command", 56);
        }
        if (Matches(first, 0, {0x6B, 0x00})) {
            Fail("Requested string is invalid - out of range for Get String command", 53);
        }
        Fail("Invalid ACK received from reader after Get String command", 59);
    }
    if (!ReverseSeekNullTerminator(responsePhrases_.back())) {
        Fail("The response received from the device does not contain a null terminator.", 47);
    }
}

std::string GetStringWithSerialBinaryProtocol::GetResult() const
{
    std::string text;
    // For example, replies 0C 41 42 and 0C 43 00 give "ABC"; the zero byte ends the whole result,
    // not just its page.
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        for (uint8_t const byte : reply) {
            if (byte == 0x00) {
                return text;
            }
            // Drops each reply's acknowledge (and any 0x0C in the text itself).
            if (byte != 0x0C) {
                text.push_back(static_cast<char>(byte));
            }
        }
    }
    return text;
}

} // namespace VelProtocol
