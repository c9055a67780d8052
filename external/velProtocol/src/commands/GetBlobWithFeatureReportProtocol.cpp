/*
 * Reads a configuration blob as a header exchange followed by one exchange per 4-byte word. The
 * phrase counters double as positions: count 0 means the header, and higher counts are word
 * indexes. The header echo is compared at once and not kept, so the stored replies are words only.
 * ValidateResponse checks their framing and order, after which GetResult joins their data bytes.
 */
#include "commands/GetBlobWithFeatureReportProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "GetBlobWithFeatureReportProtocol";
constexpr uint8_t kSystemGroup = 0x89;
constexpr uint8_t kReadOpcode = 0x10;
// One blob holds at most 254 words; beyond that the one-byte word index
// would run into the store marker and wrap onto the header.
constexpr uint16_t kMaxBlobBytes = 1016;
} // namespace

// The length is rounded up to whole words: 10 bytes give (10 + 3) / 4 = 3 words, and the limit of
// 1016 gives 254.
GetBlobWithFeatureReportProtocol::GetBlobWithFeatureReportProtocol(VelCommon::BlobHeader const& header)
    : header_(header)
    , wordCount_((static_cast<uint32_t>(header.DataLength) + 3) / 4)
{
    if (header.DataLength > kMaxBlobBytes) {
        throw ProtocolException("Blob data length " + std::to_string(header.DataLength) +
                                    " exceeds maximum blob size of 1016 bytes",
                                kFile, 20, "GetBlobWithFeatureReportProtocol");
    }
}

GetBlobWithFeatureReportProtocol::~GetBlobWithFeatureReportProtocol() = default;

std::vector<uint8_t> GetBlobWithFeatureReportProtocol::HeaderPhrase() const
{
    uint16_t const length = header_.DataLength;
    return {kSystemGroup, kReadOpcode, 0x00, 0x00, header_.BlobType, header_.HeaderByte1,
            static_cast<uint8_t>(length & 0xFF), header_.HeaderByte4};
}

bool GetBlobWithFeatureReportProtocol::HasCommandPhrase() const
{
    // Uses <= because the header comes on top of the words: 3 words take 4 phrases, and a zero
    // length still sends the header.
    return static_cast<uint32_t>(commandPhrasesHandedOut_) <= wordCount_;
}

std::vector<uint8_t> GetBlobWithFeatureReportProtocol::NextCommandPhrase()
{
    uint32_t const index = static_cast<uint32_t>(commandPhrasesHandedOut_++);
    if (index == 0) {
        return HeaderPhrase();
    }
    return {kSystemGroup, kReadOpcode, 0x00, static_cast<uint8_t>(index), 0x00, 0x00, 0x00, 0x00};
}

bool GetBlobWithFeatureReportProtocol::IsCommandPhraseSecret() const
{
    // Asked after the phrase was handed out: everything after the header is data.
    return commandPhrasesHandedOut_ > 1;
}

void GetBlobWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // The echo is counted before it is checked, so it has used up its place even when verifyHeader
    // throws.
    if (responsePhrasesAdded_ == 0) {
        ++responsePhrasesAdded_;
        verifyHeader(phrase);
        return;
    }
    StoreResponsePhrase(phrase);
}

bool GetBlobWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return static_cast<uint32_t>(responsePhrasesAdded_) <= wordCount_;
}

void GetBlobWithFeatureReportProtocol::verifyHeader(std::vector<uint8_t> const& reply) const
{
    if (reply != HeaderPhrase()) {
        throw ProtocolException("Header Verification failed", kFile, 39, "verifyHeader");
    }
}

void GetBlobWithFeatureReportProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty()) {
        throw ProtocolException("No response has been received from reader", kFile, 45, "ValidateResponse");
    }
    // The echo is not stored, so reply j belongs to word j + 1; this catches a lost, repeated or
    // reordered word.
    for (size_t j = 0; j < responsePhrases_.size(); ++j) {
        auto const& reply = responsePhrases_[j];
        if (reply.size() != 8 || reply[0] != kSystemGroup || reply[1] != kReadOpcode || reply[2] != 0x00 ||
            reply[3] != j + 1) {
            throw ProtocolException("Invalid response packet has been received for GetBlob command", kFile, 50,
                                    "ValidateResponse");
        }
    }
}

std::vector<uint8_t> GetBlobWithFeatureReportProtocol::GetResult() const
{
    // The result is made of whole words, so it can run up to three bytes past DataLength: a
    // 10-byte blob comes back as 12 bytes.
    std::vector<uint8_t> data;
    data.reserve(responsePhrases_.size() * 4);
    for (auto const& reply : responsePhrases_) {
        if (reply.size() >= 8) {
            data.insert(data.end(), reply.begin() + 4, reply.begin() + 8);
        }
    }
    return data;
}

} // namespace VelProtocol
