/*
 * Runs the request and reply steps of a BLE transfer on behalf of an owning command.
 * SendAndReceive does one exchange and CheckResponseCode judges it: fatal statuses throw, and any
 * other status goes back to the caller. SendWithRetry and PollUntilReady are loops built on these
 * two, the first with a small fixed number of attempts, the second with limits given to the
 * constructor. No state is kept between calls; failures carry the owner's file name and line
 * numbers.
 */
#include "commands/BleBlobExchange.h"

#include <fmt/format.h>

#include "commands/ProtocolException.h"
#include "common/LogManager.h"
#include "common/TimeDelay.h"
#include "transport/Transport.h"
#include "transport/TransportPayload.h"

namespace VelProtocol {

namespace {
auto& logger = GetLogManager(false, true);

constexpr uint8_t kSystemGroup = 0x89;
constexpr uint8_t kFeatureReportType = 3;
constexpr uint16_t kReplySize = 8;
constexpr int kExchangePauseMs = 10;
constexpr int kRetryPauseMs = 25;
constexpr int kMaxAttempts = 4;
constexpr uint8_t kStatusDone = 0;
constexpr uint8_t kStatusBusy = 11;
constexpr uint32_t kStormFailures = 10;
} // namespace

BleBlobExchange::BleBlobExchange(uint8_t opcode, char const* file, FailureLines const& lines,
                                 VelCommon::TimeDelay& delay, uint32_t pollDelayMs, uint32_t maxPollAttempts)
    : opcode_(opcode)
    , file_(file)
    , lines_(lines)
    , delay_(delay)
    , pollDelayMs_(pollDelayMs)
    , maxPollAttempts_(maxPollAttempts)
{
}

// One payload serves both directions. Its length first holds the size of the phrase and is then
// set to the reply size, so the order of these assignments matters.
std::vector<uint8_t> BleBlobExchange::SendAndReceive(VelTransport::Transport& transport,
                                                     std::vector<uint8_t> const& phrase, bool secret)
{
    VelTransport::TransportPayload payload;
    payload.data = phrase;
    payload.length = static_cast<uint16_t>(phrase.size());
    payload.reportType = kFeatureReportType;
    payload.secret = secret;
    transport.transmit(payload);
    // The pause lies between sending and reading, so every attempt of either loop costs at least
    // these 10 ms on top of the loop's own delay.
    delay_.DelayMilliseconds(kExchangePauseMs);
    payload.length = kReplySize;
    return transport.receive(payload);
}

uint8_t BleBlobExchange::CheckResponseCode(std::vector<uint8_t> const& reply, std::string const& label) const
{
    // Three bytes are the minimum because the header and the status are read at indexes 0 to 2.
    if (reply.size() < 3) {
        throw ProtocolException("Response too short during " + label, file_, lines_.responseTooShort,
                                "CheckResponseCode");
    }
    // The header is checked before the status, since byte 2 only counts as a status in a reply to
    // this opcode.
    if (reply[0] != kSystemGroup || reply[1] != opcode_) {
        throw ProtocolException(
            fmt::format("Invalid response during {}: expected command 0x89 and opcode 0x{:02X} but got 0x{:02X} "
                        "0x{:02X}. The reader may not support this command.",
                        label, opcode_, reply[0], reply[1]),
            file_, lines_.invalidResponse, "CheckResponseCode");
    }
    uint8_t const status = reply[2];
    switch (status) {
    case 4:
        throw ProtocolException("Previous operation interrupted during " + label, file_, lines_.interrupted,
                                "CheckResponseCode");
    case 5:
        throw ProtocolException("I/O error during " + label, file_, lines_.ioError, "CheckResponseCode");
    case 12:
        throw ProtocolException("Out of memory during " + label, file_, lines_.outOfMemory, "CheckResponseCode");
    case 22:
        throw ProtocolException("Invalid argument during " + label, file_, lines_.invalidArgument,
                                "CheckResponseCode");
    // Both 0 and non-fatal codes such as 11 arrive here, so a normal return does not mean success;
    // the caller must compare the status with 0.
    default:
        return status;
    }
}

// Sends the identical phrase again after each non-zero status, busy included, so the phrase must
// be one the reader can receive up to four times. A fatal status or a malformed reply throws out
// of CheckResponseCode and ends the loop without a retry.
std::vector<uint8_t> BleBlobExchange::SendWithRetry(VelTransport::Transport& transport,
                                                    std::vector<uint8_t> const& phrase, std::string const& label,
                                                    bool secret)
{
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        std::vector<uint8_t> reply = SendAndReceive(transport, phrase, secret);
        uint8_t const status = CheckResponseCode(reply, label);
        if (status == kStatusDone) {
            if (attempt > 1) {
                LogDebug(logger, "PROTOCOL", fmt::format("{}: succeeded after {} retry(ies)", label, attempt - 1));
            }
            return reply;
        }
        // No pause follows the last attempt, as only the exception is left. Four failures
        // therefore take at least 4 x 10 + 3 x 25 = 115 ms.
        if (attempt < kMaxAttempts) {
            LogDebug(logger, "PROTOCOL",
                     fmt::format("{}: transient error rc=0x{:02X} on attempt {}/{}, retrying in {}ms", label, status,
                                 attempt, kMaxAttempts, kRetryPauseMs));
            delay_.DelayMilliseconds(kRetryPauseMs);
        }
    }
    throw ProtocolException("Transient error persisted after " + std::to_string(kMaxAttempts - 1) + " retries during " +
                                label + ". The reader may not have a BLE module installed.",
                            file_, lines_.transientPersisted, "SendWithRetry");
}

// Has three outcomes: true when ready, false only for a storm, and an exception for a timeout or a
// fatal status. Callers that pass stormDetection must handle false, because the module is not
// ready then.
bool BleBlobExchange::PollUntilReady(VelTransport::Transport& transport, std::vector<uint8_t> const& phrase,
                                     std::string const& label, bool stormDetection)
{
    uint32_t consecutiveFailures = 0;
    // A limit of 0 sends nothing and goes straight to the timeout exception. With a limit below 10
    // the timeout comes before a storm can be recognised.
    for (uint32_t attempts = 0; attempts < maxPollAttempts_; ++attempts) {
        std::vector<uint8_t> const reply = SendAndReceive(transport, phrase, false);
        uint8_t const status = CheckResponseCode(reply, label);
        if (status == kStatusDone) {
            if (attempts > 0) {
                LogDebug(logger, "PROTOCOL",
                         fmt::format("{}: poll ready after {} extra attempt(s)", label, attempts));
            }
            return true;
        }
        if (stormDetection) {
            if (status == kStatusBusy) {
                // A busy answer breaks the run: after nine other failures and one busy, ten more
                // failures in a row are needed to report a storm.
                consecutiveFailures = 0;
            } else if (consecutiveFailures + 1 >= kStormFailures) {
                // The counter holds the failures before this one, hence the + 1: it stands at 9
                // when the tenth failure arrives here.
                LogDebug(logger, "PROTOCOL",
                         fmt::format("{}: poll storm detected ({} consecutive non-busy failures, last rc=0x{:02X}), "
                                     "bailing out for setup re-send",
                                     label, consecutiveFailures + 1, status));
                return false;
            } else {
                ++consecutiveFailures;
            }
        }
        LogDebug(logger, "PROTOCOL",
                 fmt::format("{}: poll rc=0x{:02X} on attempt {}/{}, retrying in {}ms", label, status, attempts + 1,
                             maxPollAttempts_, pollDelayMs_));
        // This wait also follows the last attempt. With a 50 ms delay and 20 attempts, a timeout
        // takes at least 20 x (10 + 50) = 1200 ms.
        delay_.DelayMilliseconds(static_cast<int>(pollDelayMs_));
    }
    throw ProtocolException("Polling timed out after " + std::to_string(maxPollAttempts_) + " attempts during " +
                                label + ". The reader may not have a BLE module installed.",
                            file_, lines_.pollTimedOut, "PollUntilReady");
}

} // namespace VelProtocol
