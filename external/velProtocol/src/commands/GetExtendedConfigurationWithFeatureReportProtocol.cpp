/*
 * Reads a paged configuration image whose first page also holds its header. AddResponsePhrase
 * checks that page before storing it, and the header's MaxStorageSize then sets how many pages
 * HasCommandPhrase and ExpectsResponsePhrase allow. The first reply must therefore be added before
 * a second phrase is asked for. GetResult joins the pages, the first included, and hands the image
 * to the decoder.
 */
#include "commands/GetExtendedConfigurationWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"
#include "commands/ProtocolException.h"

namespace VelProtocol {

GetExtendedConfigurationWithFeatureReportProtocol::GetExtendedConfigurationWithFeatureReportProtocol() { }

GetExtendedConfigurationWithFeatureReportProtocol::~GetExtendedConfigurationWithFeatureReportProtocol() = default;

// header_ starts zeroed, so the first test is what lets page 0 out. After that phrase the count is
// 1 and the limit still 0, so this stays false until the header is accepted; with a limit of 16 it
// is true again for counts 1 to 15.
bool GetExtendedConfigurationWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1 || commandPhrasesHandedOut_ < header_.MaxStorageSize;
}

std::vector<uint8_t> GetExtendedConfigurationWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase =
        MakeFeatureReportPhrase({0x85, static_cast<uint8_t>(commandPhrasesHandedOut_), 0x00, 0x10});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetExtendedConfigurationWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // A refused header throws before the reply is stored, and header_ keeps its old value. An
    // accepted one is also stored, because it is page 0 of the image.
    if (responsePhrasesAdded_ == 0) {
        validateAndParseHeaderResponse(phrase);
    }
    StoreResponsePhrase(phrase);
}

bool GetExtendedConfigurationWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1 || responsePhrasesAdded_ < header_.MaxStorageSize;
}

void GetExtendedConfigurationWithFeatureReportProtocol::validateAndParseHeaderResponse(
    std::vector<uint8_t> const& phrase)
{
    if (phrase.size() != kFeatureReportPhraseSize) {
        throw ProtocolException(
            "Invalid Header response received from reader while executing GetExtendedConfiguration command",
            "GetExtendedConfigurationWithFeatureReportProtocol", 42, "validateAndParseHeaderResponse");
    }
    // Only the first 4 bytes form the header; the size test above guarantees they exist.
    VelCommon::FieldSeparatorDataHeader const header =
        VelCommon::FieldSeparatorDataHeader::FromVector(std::vector<uint8_t>(phrase.begin(), phrase.begin() + 4));
    // The sizes must match exactly, while the two entry counts may go up to 31. Accepting another
    // MaxStorageSize would need a change in GetResult too, which reads a fixed 16 pages.
    if (header.Version == 0 || header.HeaderSize != 4 || header.FieldEntrySize != 4 || header.SeparatorEntrySize != 2 ||
        header.MaxStorageSize != 16 || header.FieldEntryCount >= 32 || header.SeparatorEntryCount >= 32) {
        throw ProtocolException(
            "Invalid Header data received from reader while executing GetExtendedConfiguration command",
            "GetExtendedConfigurationWithFeatureReportProtocol", 49, "validateAndParseHeaderResponse");
    }
    header_ = header;
}

void GetExtendedConfigurationWithFeatureReportProtocol::ValidateResponse() const
{
    // The stored replies include the header page, so a complete read holds 16 of them, not 15.
    if (responsePhrases_.size() != header_.MaxStorageSize) {
        throw ProtocolException(
            "Invalid response has been received from reader while executing GetExtendedConfiguration command",
            "GetExtendedConfigurationWithFeatureReportProtocol", 57, "ValidateResponse");
    }
    for (std::vector<uint8_t> const& reply : responsePhrases_) {
        if (reply.size() != kFeatureReportPhraseSize) {
            throw ProtocolException(
                "Invalid response phrase received from reader while executing GetExtendedConfiguration command",
                "GetExtendedConfigurationWithFeatureReportProtocol", 63, "ValidateResponse");
        }
    }
}

VelCommon::ExtendedConfiguration GetExtendedConfigurationWithFeatureReportProtocol::GetResult() const
{
    // The configuration image is 16 pages of 8 bytes; a missing or short page
    // is this command's failure, not one of the image decoder.
    constexpr size_t kImagePages = 16;
    std::vector<uint8_t> image;
    // The page count is not taken from header_, so a call made before any reply asks
    // RequireFeatureReportReplyAt for page 0 instead of decoding an empty image.
    for (size_t page = 0; page < kImagePages; ++page) {
        std::vector<uint8_t> const& reply =
            RequireFeatureReportReplyAt(responsePhrases_, page, kFeatureReportPhraseSize,
                                        "GetExtendedConfigurationWithFeatureReportProtocol", 84, "GetResult");
        image.insert(image.end(), reply.begin(), reply.begin() + kFeatureReportPhraseSize);
    }
    return VelCommon::ExtendedConfiguration::FromVector(image);
}

} // namespace VelProtocol
