/*
 * Reads the configuration image in two steps, the second sized by the first. The header reply is
 * kept in header_ but not stored, so the image reply becomes the first entry of responsePhrases_,
 * which ValidateResponse and GetResult rely on. Order matters: add the header reply before taking
 * the second phrase, then add the image reply, run ValidateResponse and finally GetResult.
 */
#include "commands/GetExtendedConfigurationWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "GetExtendedConfigurationWithSerialBinaryProtocol";
constexpr int kPhraseCount = 2;
// 0A, the 4 header bytes and 4 more, 90 00.
constexpr size_t kHeaderReplySize = 11;
constexpr uint8_t kHeaderRequestSize = 8;
} // namespace

GetExtendedConfigurationWithSerialBinaryProtocol::GetExtendedConfigurationWithSerialBinaryProtocol() = default;

GetExtendedConfigurationWithSerialBinaryProtocol::~GetExtendedConfigurationWithSerialBinaryProtocol() = default;

// Gives 0 until a header has been accepted. An accepted header has a MaxStorageSize of 16, so the
// result is then 16 * 8 = 128.
size_t GetExtendedConfigurationWithSerialBinaryProtocol::ImageSize() const
{
    return static_cast<size_t>(header_.MaxStorageSize) * 8u;
}

bool GetExtendedConfigurationWithSerialBinaryProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < kPhraseCount;
}

bool GetExtendedConfigurationWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < kPhraseCount;
}

std::vector<uint8_t> GetExtendedConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    // For the second phrase 128 & 0xFF is 80 hex, which fits the single length byte; an image of
    // 256 bytes would wrap to 0. Building that phrase before the header is parsed would also put 0
    // here.
    uint8_t const length
        = commandPhrasesHandedOut_ == 0 ? kHeaderRequestSize : static_cast<uint8_t>(ImageSize() & 0xFF);
    return {0xFA, 0x0A, 0x00, 0x00, length};
}

void GetExtendedConfigurationWithSerialBinaryProtocol::validateAndParseHeaderResponse(
    std::vector<uint8_t> const& response)
{
    // The size is tested first so that positions 9 and 10, where the 90 00 ending sits, are known
    // to exist.
    if (response.size() != kHeaderReplySize || response[9] != 0x90 || response[10] != 0x00) {
        throw ProtocolException(
            "Invalid ACK data received from reader for Data header while executing GetExtendedConfiguration command",
            kFile, 49, "validateAndParseHeaderResponse");
    }
    // The header is bytes 1 to 4, after the leading byte; the 4 bytes that follow it are not used.
    VelCommon::FieldSeparatorDataHeader const header = VelCommon::FieldSeparatorDataHeader::FromVector(
        std::vector<uint8_t>(response.begin() + 1, response.begin() + 5));
    if (header.Version == 0 || header.HeaderSize != 4 || header.FieldEntrySize != 4 || header.FieldEntryCount > 31
        || header.SeparatorEntrySize != 2 || header.SeparatorEntryCount > 31 || header.MaxStorageSize != 16) {
        throw ProtocolException(
            "Invalid Header data received from reader while executing GetExtendedConfiguration command", kFile, 56,
            "validateAndParseHeaderResponse");
    }
    header_ = header;
}

void GetExtendedConfigurationWithSerialBinaryProtocol::AddResponsePhrase(std::vector<uint8_t> const& response)
{
    if (responsePhrasesAdded_ == 0) {
        validateAndParseHeaderResponse(response);
        // StoreResponsePhrase is bypassed for the header, so the reply is counted here; without
        // this the image reply would be parsed as another header.
        ++responsePhrasesAdded_;
        return;
    }
    StoreResponsePhrase(response);
}

void GetExtendedConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrases_.empty() || responsePhrases_.front().empty()) {
        throw ProtocolException("Empty response has been received from reader for GetExtendedConfiguration command",
            kFile, 64, "ValidateResponse");
    }
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    // With 128 image bytes the reply is 131 long: one leading byte, the image at 1 to 128, then 90
    // at 129 and 00 at 130.
    size_t const imageSize = ImageSize();
    // A header never parsed leaves a storage size of 0, which no data reply matches.
    if (imageSize == 0 || reply.size() != imageSize + 3 || reply[imageSize + 1] != 0x90
        || reply[imageSize + 2] != 0x00) {
        throw ProtocolException("Invalid ACK data received from reader after GetExtendedConfiguration command", kFile,
            69, "ValidateResponse");
    }
}

VelCommon::ExtendedConfiguration GetExtendedConfigurationWithSerialBinaryProtocol::GetResult() const
{
    // Needs a stored reply of at least 3 bytes, which ValidateResponse establishes: front() on an
    // empty list is undefined. The range drops the leading byte and the two closing ones.
    std::vector<uint8_t> const& reply = responsePhrases_.front();
    return VelCommon::ExtendedConfiguration::FromVector(std::vector<uint8_t>(reply.begin() + 1, reply.end() - 2));
}

} // namespace VelProtocol
