/*
 * Sends a single eight-byte request that names a reader module, waits for the bootloader to start,
 * and extracts one byte from the reply. The command counter limits the request to one hand-out,
 * and the reply counter tells the caller whether to keep reading. ParseResult does its own
 * checking, so no separate validation call is needed before it.
 */
#include "commands/EnableBootloaderModeWithFeatureReportProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
constexpr char const* kFile = "EnableBootloaderModeWithFeatureReportProtocol";
constexpr int kBootloaderStartSeconds = 3;
} // namespace

EnableBootloaderModeWithFeatureReportProtocol::EnableBootloaderModeWithFeatureReportProtocol(
    BootloaderModule module, std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : module_(module)
    , timeDelay_(timeDelay ? std::move(timeDelay) : std::make_unique<VelCommon::TimeDelay>())
{
}

EnableBootloaderModeWithFeatureReportProtocol::~EnableBootloaderModeWithFeatureReportProtocol() = default;

bool EnableBootloaderModeWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ == 0;
}

std::vector<uint8_t> EnableBootloaderModeWithFeatureReportProtocol::NextCommandPhrase()
{
    // A second call yields an empty phrase and leaves the counter at 1.
    if (commandPhrasesHandedOut_ != 0) {
        return {};
    }
    ++commandPhrasesHandedOut_;
    return {0xF0, static_cast<uint8_t>(module_), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

void EnableBootloaderModeWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool EnableBootloaderModeWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    // The delay comes before the test, so each call blocks for three seconds, even after a reply
    // has arrived.
    timeDelay_->DelaySeconds(kBootloaderStartSeconds);
    return responsePhrasesAdded_ == 0;
}

uint8_t EnableBootloaderModeWithFeatureReportProtocol::ParseResult()
{
    if (responsePhrases_.size() != 1 || responsePhrases_[0].size() != 8) {
        throw ProtocolException("Result parsing of EnableBootloaderMode failed because the command did not receive a "
                                "response from the reader.",
                                kFile, 55, "ParseResult");
    }
    auto const& reply = responsePhrases_[0];
    // Byte 2 is left out of this test because it is the result. A reply of 01 2E 05 00 00 00 00 00
    // passes and gives 5.
    if (reply[0] != 0x01 || reply[1] != 0x2E || reply[3] != 0 || reply[4] != 0 || reply[5] != 0 || reply[6] != 0 ||
        reply[7] != 0) {
        throw ProtocolException("Invalid response packet received for EnableBootloaderMode command.", kFile, 61,
                                "ParseResult");
    }
    // Reached only after both checks, so a rejected reply leaves the stored byte as it was.
    returnByte_ = reply[2];
    return returnByte_;
}

} // namespace VelProtocol
