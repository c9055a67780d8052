/*
 * Builds a seven-byte copy request and checks the reply against the same four parameter bytes. The
 * constructor stores the two locations and two further bytes, BuildPhrase places them after the
 * fixed header, and ValidateResponse expects them back in the same order. The shared delay object
 * paces the reading of the reply.
 */
#include "commands/CopyConfigurationWithSerialBinaryProtocol.h"

#include "commands/ProtocolException.h"

namespace VelProtocol {

namespace {
char const* const kFile = "CopyConfigurationWithSerialBinaryProtocol";

[[noreturn]] void Fail(char const* message, int line)
{
    throw ProtocolException(message, kFile, line, "ValidateResponse");
}
} // namespace

CopyConfigurationWithSerialBinaryProtocol::CopyConfigurationWithSerialBinaryProtocol(ConfigurationLocation source,
    ConfigurationLocation destination, uint8_t third, uint8_t fourth, std::unique_ptr<VelCommon::TimeDelay> timeDelay)
    : source_(source)
    , destination_(destination)
    , third_(third)
    , fourth_(fourth)
    , timeDelay_(std::move(timeDelay))
{
    // ExpectsResponsePhrase uses the delay without a null test, so a missing one is replaced here.
    if (!timeDelay_) {
        timeDelay_ = std::make_unique<VelCommon::TimeDelay>();
    }
}

CopyConfigurationWithSerialBinaryProtocol::~CopyConfigurationWithSerialBinaryProtocol() = default;

bool CopyConfigurationWithSerialBinaryProtocol::ExpectsResponsePhrase() const
{
    // The reader needs the time to copy before it answers.
    timeDelay_->DelayMilliseconds(50);
    // The wait runs on each call, even once a reply is stored, so repeated polling costs 50 ms a
    // time.
    return responsePhrasesAdded_ < 1;
}

std::vector<uint8_t> CopyConfigurationWithSerialBinaryProtocol::BuildPhrase()
{
    return {0xFA, 0x09, 0x82, static_cast<uint8_t>(source_), static_cast<uint8_t>(destination_), third_, fourth_};
}

void CopyConfigurationWithSerialBinaryProtocol::ValidateResponse() const
{
    if (responsePhrasesAdded_ != 1) {
        Fail("CopyConfiguration did not get response data to validate response.", 38);
    }
    std::vector<uint8_t> const* reply = FirstResponse();
    if (reply == nullptr || reply->empty()) {
        Fail("CopyConfiguration command response was empty.", 41);
    }

    // With source 1, destination 0 and both further bytes 0, the bytes compared are 09 00 01 00 00
    // 00 90 00.
    if (!Matches(*reply, 0,
            {0x09, 0x00, static_cast<uint8_t>(source_), static_cast<uint8_t>(destination_), third_, fourth_, 0x90,
                0x00})) {
        Fail("Response from reader did not match expected response for CopyConfiguration command.", 50);
    }
}

} // namespace VelProtocol
