/*
 * Turns a blob header and its data into a numbered run of 8-byte phrases and checks the numbered
 * acknowledgements that come back. The count of phrases handed out decides what NextCommandPhrase
 * builds: the header at 0, then data words from 1 up to wordCount_, then the store request.
 * HasCommandPhrase and ExpectsResponsePhrase derive their limits from the same word count, so
 * requests and replies stay paired. ValidateResponse then walks the stored replies in sending
 * order.
 */
#include "commands/SetBlobWithFeatureReportProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "SetBlobWithFeatureReportProtocol";
constexpr uint8_t kSystemGroup = 0x89;
constexpr uint8_t kWriteOpcode = 0x90;
// Cannot collide with a word index: 1016 bytes make 254 words, so the highest word index is 0xFE.
constexpr uint8_t kStoreIndex = 0xFF;
// See GetBlobWithFeatureReportProtocol: the word index is one byte.
constexpr uint16_t kMaxBlobBytes = 1016;
} // namespace

// Rounds the length up to whole words: a DataLength of 10 gives (10 + 3) / 4 = 3 words, and a
// 10-byte buffer grows to 12. Data beyond those words is kept but not sent.
SetBlobWithFeatureReportProtocol::SetBlobWithFeatureReportProtocol(VelCommon::BlobHeader const& header,
                                                                   std::vector<uint8_t> const& data)
    : header_(header)
    , data_(data)
    , wordCount_((static_cast<uint32_t>(header.DataLength) + 3) / 4)
{
    if (header.DataLength > kMaxBlobBytes) {
        throw ProtocolException("Blob data length " + std::to_string(header.DataLength) +
                                    " exceeds maximum blob size of 1016 bytes",
                                kFile, 21, "SetBlobWithFeatureReportProtocol");
    }
    // Words are read from whole 4-byte groups; a short buffer is padded, never read past.
    if (data_.size() < static_cast<size_t>(wordCount_) * 4) {
        data_.resize(static_cast<size_t>(wordCount_) * 4, 0x00);
    }
}

SetBlobWithFeatureReportProtocol::~SetBlobWithFeatureReportProtocol() = default;

bool SetBlobWithFeatureReportProtocol::HasCommandPhrase() const
{
    // Two phrases frame the words, so the total is wordCount_ + 2: three words take five phrases,
    // and an empty blob still takes two.
    return static_cast<uint32_t>(commandPhrasesHandedOut_) <= wordCount_ + 1;
}

std::vector<uint8_t> SetBlobWithFeatureReportProtocol::NextCommandPhrase()
{
    uint32_t const index = static_cast<uint32_t>(commandPhrasesHandedOut_++);
    if (index == 0) {
        uint16_t const length = header_.DataLength;
        return {kSystemGroup, kWriteOpcode, 0x00, 0x00, header_.BlobType, header_.HeaderByte1,
                static_cast<uint8_t>(length & 0xFF), header_.HeaderByte4};
    }
    if (index <= wordCount_) {
        // The read position moves in step with the index, so word n comes from offset (n - 1) * 4.
        size_t const at = readPosition_;
        readPosition_ += 4;
        return {kSystemGroup, kWriteOpcode, 0x00, static_cast<uint8_t>(index),
                data_[at], data_[at + 1], data_[at + 2], data_[at + 3]};
    }
    return {kSystemGroup, kWriteOpcode, 0x00, kStoreIndex, 0x00, 0x00, 0x00, 0x00};
}

bool SetBlobWithFeatureReportProtocol::IsCommandPhraseSecret() const
{
    // Call this after NextCommandPhrase, since it judges the phrase last handed out. Before the
    // first one the subtraction wraps to the largest uint32_t, which fails the upper bound and
    // gives false.
    uint32_t const justSent = static_cast<uint32_t>(commandPhrasesHandedOut_) - 1;
    return justSent >= 1 && justSent <= wordCount_;
}

void SetBlobWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool SetBlobWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return static_cast<uint32_t>(responsePhrasesAdded_) <= wordCount_ + 1;
}

void SetBlobWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received from reader", kFile, 38, "ValidateResponse");
    }
    size_t const last = responsePhrases_.size() - 1;
    // Each reply before the last must carry its own position as index. For three words the
    // expected indexes are 00, 01, 02, 03 and then FF, which is why the last reply is tested
    // separately. The size test comes first so that the byte accesses stay in range.
    for (size_t j = 0; j < last; ++j) {
        auto const& ack = responsePhrases_[j];
        if (ack.size() != 8 || ack[0] != kSystemGroup || ack[1] != kWriteOpcode || ack[2] != 0x00 || ack[3] != j) {
            throw ProtocolException("Invalid ACK data has been received for SetBlob command", kFile, 43,
                                    "ValidateResponse");
        }
    }
    auto const& store = responsePhrases_[last];
    if (store.size() != 8 || store[0] != kSystemGroup || store[1] != kWriteOpcode || store[2] != 0x00 ||
        store[3] != kStoreIndex) {
        throw ProtocolException("Invalid ACK data has been received for SetBlob command", kFile, 47,
                                "ValidateResponse");
    }
}

} // namespace VelProtocol
