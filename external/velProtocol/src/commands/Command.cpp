/*
 * Drives the exchange shared by the commands: derived classes supply phrases and decide about
 * replies, while Execute moves the bytes.
 */
#include "commands/Command.h"

#include "transport/Transport.h"
#include "transport/TransportPayload.h"

namespace VelProtocol {

namespace {
// Every phrase, whatever the protocol, travels as a HID feature report; the
// serial transport ignores the type.
constexpr uint8_t kFeatureReportType = 3;
} // namespace

Command::~Command() = default;

void Command::Reset()
{
    commandPhrasesHandedOut_ = 0;
    responsePhrasesAdded_ = 0;
    responsePhrases_.clear();
}

uint16_t Command::GetResponsePhraseSize() const
{
    return 8;
}

void Command::Execute(VelTransport::Transport& transport)
{
    // Clearing first matters because derived classes use the counters to decide whether a phrase
    // or reply is still due.
    Reset();
    while (HasCommandPhrase()) {
        VelTransport::TransportPayload payload;
        payload.data = NextCommandPhrase();
        payload.length = static_cast<uint16_t>(payload.data.size());
        payload.reportType = kFeatureReportType;
        payload.secret = IsCommandPhraseSecret();
        transport.transmit(payload);

        // Asked after the phrase has been counted and sent, so an override sees the updated
        // counter.
        if (ExpectsResponsePhrase()) {
            // The payload is reused for reading, so its length changes from the request size to
            // the reply size.
            payload.length = GetResponsePhraseSize();
            std::vector<uint8_t> const reply = transport.receive(payload);
            AddResponsePhrase(reply);
        }
    }
}

uint32_t Command::GetResponsePhraseCount() const
{
    return static_cast<uint32_t>(responsePhrases_.size());
}

bool Command::IsCommandPhraseSecret() const
{
    return false;
}

void Command::StoreResponsePhrase(std::vector<uint8_t> const& phrase)
{
    // Storing and counting go together here; overrides may rely on either one to know that a reply
    // has arrived.
    responsePhrases_.push_back(phrase);
    ++responsePhrasesAdded_;
}

} // namespace VelProtocol
