/*
 * Performs one request and one reply, then assembles the uptime from the reply's first four bytes.
 * The base class's counters make sure the request is offered once, and GetResult needs a stored
 * reply.
 */
#include "commands/GetSystemUptimeWithFeatureReportProtocol.h"

#include "commands/FeatureReportFraming.h"

namespace VelProtocol {

GetSystemUptimeWithFeatureReportProtocol::GetSystemUptimeWithFeatureReportProtocol() { }

GetSystemUptimeWithFeatureReportProtocol::~GetSystemUptimeWithFeatureReportProtocol() = default;

bool GetSystemUptimeWithFeatureReportProtocol::HasCommandPhrase() const
{
    return commandPhrasesHandedOut_ < 1;
}

std::vector<uint8_t> GetSystemUptimeWithFeatureReportProtocol::NextCommandPhrase()
{
    std::vector<uint8_t> phrase = MakeFeatureReportPhrase({0x89, 0x06});
    ++commandPhrasesHandedOut_;
    return phrase;
}

void GetSystemUptimeWithFeatureReportProtocol::AddResponsePhrase(std::vector<uint8_t> const& phrase)
{
    StoreResponsePhrase(phrase);
}

bool GetSystemUptimeWithFeatureReportProtocol::ExpectsResponsePhrase() const
{
    return responsePhrasesAdded_ < 1;
}

uint32_t GetSystemUptimeWithFeatureReportProtocol::GetResult()
{
    std::vector<uint8_t> const& reply =
        RequireFeatureReportReply(responsePhrases_, 4, "GetSystemUptimeWithFeatureReportProtocol", 36, "GetResult");
    // The casts widen each byte before shifting; otherwise a top byte of 0x80 or more would be
    // shifted into the sign bit of an int. Bytes 10 0E 00 00 give 0x0E10, which is 3600.
    uptime_ = static_cast<uint32_t>(reply[0]) | (static_cast<uint32_t>(reply[1]) << 8) |
        (static_cast<uint32_t>(reply[2]) << 16) | (static_cast<uint32_t>(reply[3]) << 24);
    return uptime_;
}

} // namespace VelProtocol
