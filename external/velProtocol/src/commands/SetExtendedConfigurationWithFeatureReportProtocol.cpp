/*
 * Sends the configuration image and up to two 16-byte hash parts in 8-byte chunks, each chunk as a
 * header phrase followed by a data phrase. The constructor fixes what will be sent, and
 * HasCommandPhrase computes the phrase total from that. NextCommandPhrase finishes the image, then
 * the first hash part, then the second, with a separate chunk cursor for each. Replies are not
 * read, so the reader's verdict is not available here.
 */
#include "commands/SetExtendedConfigurationWithFeatureReportProtocol.h"

#include <algorithm>
#include <iterator>

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

SetExtendedConfigurationWithFeatureReportProtocol::SetExtendedConfigurationWithFeatureReportProtocol(
    VelCommon::ExtendedConfiguration const& configuration, VelCommon::HashData const& hashData)
    : image_(configuration.ToVector()), imageChunks_(configuration.Header.MaxStorageSize)
{
    std::copy(std::begin(hashData.FirstHashPart), std::end(hashData.FirstHashPart), firstHashPart_.begin());
    std::copy(std::begin(hashData.SecondHashPart), std::end(hashData.SecondHashPart), secondHashPart_.begin());
    // With enhanced security on, the reader expects both parts, empty or not.
    bool const sendBoth = hashData.EnhanceSecurityFirmwareState == 1;
    // Without enhanced security, a part that IsHashEmpty reports as empty is left out, along with
    // its four phrases.
    sendFirstHashPart_ = sendBoth || !VelCommon::IsHashEmpty(hashData.FirstHashPart);
    sendSecondHashPart_ = sendBoth || !VelCommon::IsHashEmpty(hashData.SecondHashPart);
}

SetExtendedConfigurationWithFeatureReportProtocol::~SetExtendedConfigurationWithFeatureReportProtocol() = default;

bool SetExtendedConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    // Each chunk costs two phrases and each hash part has two chunks. With 16 image chunks and one
    // hash part the total is 32 + 4 = 36.
    return commandPhrasesHandedOut_ <
        2 * imageChunks_ + 4 * (sendFirstHashPart_ ? 1 : 0) + 4 * (sendSecondHashPart_ ? 1 : 0);
}

std::vector<uint8_t> SetExtendedConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    // Even counts are headers and odd counts are data. This holds across the image and both hash
    // parts because each chunk uses exactly two phrases.
    bool const headerPhrase = commandPhrasesHandedOut_ % 2 == 0;
    std::vector<uint8_t> phrase;
    // Cleared on every call so that the mark from an earlier hash chunk does not carry over to the
    // next phrase.
    lastPhraseSecret_ = false;
    // The chunk must lie wholly inside the image: chunk 15 ends at 16 * 8 = 128 and passes, while
    // chunk 16 would end at 136 and leads to the exception below.
    if (nextImageChunk_ < imageChunks_ && (nextImageChunk_ + 1u) * kFeatureReportPhraseSize <= image_.size()) {
        if (headerPhrase) {
            phrase = MakeFeatureReportPhrase({0x85, nextImageChunk_, 0x00, 0x10});
        } else {
            auto const chunk = image_.begin() + nextImageChunk_ * kFeatureReportPhraseSize;
            phrase.assign(chunk, chunk + kFeatureReportPhraseSize);
            // Moves only after the data phrase, so header and data refer to the same chunk.
            ++nextImageChunk_;
        }
    } else if (nextImageChunk_ < imageChunks_) {
        // A storage size beyond the 128-byte image: there is no data for it.
        throw ProtocolException("More command phrases requested than available data to send",
                                "SetExtendedConfigurationWithFeatureReportProtocol", 58, "NextCommandPhrase");
    } else if (sendFirstHashPart_ && nextFirstHashChunk_ < 2) {
        phrase = HashPhrase(headerPhrase, 0x01, firstHashPart_, nextFirstHashChunk_);
    } else if (sendSecondHashPart_ && nextSecondHashChunk_ < 2) {
        phrase = HashPhrase(headerPhrase, 0x11, secondHashPart_, nextSecondHashChunk_);
    } else {
        throw ProtocolException("More command phrases requested than available data to send",
                                "SetExtendedConfigurationWithFeatureReportProtocol", 58, "NextCommandPhrase");
    }
    // Not reached when an exception is thrown, so a failed call leaves the count unchanged.
    ++commandPhrasesHandedOut_;
    return phrase;
}

void SetExtendedConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    (void)phrase;
}

bool SetExtendedConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return false;
}

bool SetExtendedConfigurationWithFeatureReportProtocol::IsCommandPhraseSecret() const
{
    // Describes the phrase most recently built, so ask after NextCommandPhrase. Only hash data
    // sets it; image chunks and all header phrases do not.
    return lastPhraseSecret_;
}

// Builds one half of a hash chunk. The cursor is the caller's own member, passed by reference, and
// advances on the data half, so two header and data pairs cover bytes 0 to 7 and 8 to 15 and leave
// it at 2, which ends that part.
std::vector<uint8_t> SetExtendedConfigurationWithFeatureReportProtocol::HashPhrase(bool headerPhrase, uint8_t kind,
                                                                                   std::array<uint8_t, 16> const& part,
                                                                                   uint8_t& cursor)
{
    if (headerPhrase) {
        return MakeFeatureReportPhrase({0x85, cursor, kind});
    }
    auto const chunk = part.begin() + cursor * kFeatureReportPhraseSize;
    ++cursor;
    lastPhraseSecret_ = true;
    return std::vector<uint8_t>(chunk, chunk + kFeatureReportPhraseSize);
}

} // namespace VelProtocol
