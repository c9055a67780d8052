/*
 * Sends the configuration image and up to two hash parts to the reader as separate write phrases
 * and checks the replies. The constructor serialises the configuration and fixes which hash parts
 * go out; from then on PhraseCount() is the limit both for phrases handed out and for replies
 * expected. BuildPhrase() picks the phrase by commandPhrasesHandedOut_, and ValidateResponse()
 * belongs after the exchange, when the replies are stored.
 */
#include "commands/SetExtendedConfigurationWithSerialBinaryProtocol.h"

#include <algorithm>

#include <fmt/format.h>

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "SetExtendedConfigurationWithSerialBinaryProtocol";
constexpr size_t kImageSize = 128;
constexpr size_t kHashPartSize = 16;

/// FA 8A 00 p2 length, followed by the data.
std::vector<uint8_t> WritePhrase(uint8_t p2, uint8_t const* data, size_t size)
{
    // The length travels in a single byte, so size must not exceed 255; the image gives 0x80 and a
    // hash part 0x10.
    std::vector<uint8_t> phrase(5 + size);
    phrase[0] = 0xFA;
    phrase[1] = 0x8A;
    phrase[2] = 0x00;
    phrase[3] = p2;
    phrase[4] = static_cast<uint8_t>(size);
    std::copy(data, data + size, phrase.begin() + 5);
    return phrase;
}
} // namespace

SetExtendedConfigurationWithSerialBinaryProtocol::SetExtendedConfigurationWithSerialBinaryProtocol(
    VelCommon::ExtendedConfiguration const& configuration, VelCommon::HashData const& hashData)
    : configuration_(configuration.ToVector())
    , enhanceSecurityFirmwareState_(hashData.EnhanceSecurityFirmwareState)
{
    std::copy(std::begin(hashData.FirstHashPart), std::end(hashData.FirstHashPart), std::begin(firstHashPart_));
    std::copy(std::begin(hashData.SecondHashPart), std::end(hashData.SecondHashPart), std::begin(secondHashPart_));
    bool const enhanced = enhanceSecurityFirmwareState_ == 1;
    // An empty hash part is normally left out, but a firmware state of 1 forces both parts out,
    // even when they are zero.
    sendFirstHashPart_ = enhanced || !VelCommon::IsHashEmpty(firstHashPart_);
    sendSecondHashPart_ = enhanced || !VelCommon::IsHashEmpty(secondHashPart_);
}

SetExtendedConfigurationWithSerialBinaryProtocol::~SetExtendedConfigurationWithSerialBinaryProtocol() = default;

int32_t SetExtendedConfigurationWithSerialBinaryProtocol::PhraseCount() const
{
    // The image always counts, so the result runs from 1 to 3, for example 2 when just one hash
    // part is sent.
    return 1 + (sendFirstHashPart_ ? 1 : 0) + (sendSecondHashPart_ ? 1 : 0);
}

bool SetExtendedConfigurationWithSerialBinaryProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < PhraseCount();
}

bool SetExtendedConfigurationWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < PhraseCount();
}

std::vector<uint8_t> SetExtendedConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    if (commandPhrasesHandedOut_ == 0) {
        // The reader stores exactly 128 bytes; a longer image would overrun it
        // and a shorter one would leave stale bytes behind.
        if (configuration_.size() != kImageSize) {
            throw ProtocolException(
                fmt::format("The extended configuration serialises to {} bytes but the reader stores exactly 128 bytes",
                    configuration_.size()),
                kFile, 47, "NextCommandPhrase");
        }
        return WritePhrase(0x00, configuration_.data(), configuration_.size());
    }
    // With both parts to send, count 1 gives the first part and count 2 the second. With only the
    // second to send, count 1 falls through to the last return. HasCommandPhrase() has to be true
    // beforehand, because the last return also catches higher counts.
    if (commandPhrasesHandedOut_ == 1 && sendFirstHashPart_) {
        return WritePhrase(0x01, firstHashPart_, kHashPartSize);
    }
    return WritePhrase(0x11, secondHashPart_, kHashPartSize);
}

bool SetExtendedConfigurationWithSerialBinaryProtocol::IsCommandPhraseSecret() const
{
    // Asked after the phrase was counted: every phrase after the image is a hash part.
    return commandPhrasesHandedOut_ > 1;
}

void SetExtendedConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received from reader after SetExtendedConfiguration command",
            kFile, 56, "ValidateResponse");
    }
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        // The size test refuses a reply that carries anything beyond the three acknowledgement
        // bytes.
        if (reply.size() != 3 || !Matches(reply, 0, {0x8A, 0x90, 0x00})) {
            throw ProtocolException("Invalid ACK data received from reader after SetExtendedConfiguration command",
                kFile, 62, "ValidateResponse");
        }
    }
}

} // namespace VelProtocol
