#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VelCommon {
class TimeDelay;
}
namespace VelTransport {
class Transport;
}

namespace VelProtocol {

/// The exchange both BLE section transfers share: one 8-byte phrase out, a
/// 10 ms pause, one 8-byte reply in, its status byte judged, transient
/// statuses retried and the module polled until ready. The read and the write
/// differ only in their opcode, the source file and lines their failures name,
/// and whether a poll storm sends the read back to its setup.
class BleBlobExchange {
public:
    /// Lines of each failure in the owning command's source file.
    struct FailureLines {
        int responseTooShort;
        int invalidResponse;
        int interrupted;
        int ioError;
        int outOfMemory;
        int invalidArgument;
        int transientPersisted;
        int pollTimedOut;
    };

    /// Keeps references: the delay and the lines must outlive the exchange.
    BleBlobExchange(uint8_t opcode, char const* file, FailureLines const& lines, VelCommon::TimeDelay& delay,
                    uint32_t pollDelayMs, uint32_t maxPollAttempts);

    /// Sends the phrase and returns the 8-byte reply read 10 ms later. A secret
    /// phrase travels in a payload that transports do not log.
    std::vector<uint8_t> SendAndReceive(VelTransport::Transport& transport, std::vector<uint8_t> const& phrase,
                                        bool secret);
    /// The reply's status byte; throws for a short reply, a wrong header and
    /// the fatal statuses 4, 5, 12 and 22.
    uint8_t CheckResponseCode(std::vector<uint8_t> const& reply, std::string const& label) const;
    /// Up to four attempts, 25 ms apart, until the status is 0.
    std::vector<uint8_t> SendWithRetry(VelTransport::Transport& transport, std::vector<uint8_t> const& phrase,
                                       std::string const& label, bool secret = false);
    /// Polls until the status is 0. With storm detection, ten non-busy
    /// failures in a row return false so the caller can send its setup again.
    bool PollUntilReady(VelTransport::Transport& transport, std::vector<uint8_t> const& phrase,
                        std::string const& label, bool stormDetection);

private:
    uint8_t opcode_;
    char const* file_;
    FailureLines const& lines_;
    VelCommon::TimeDelay& delay_;
    uint32_t pollDelayMs_;
    uint32_t maxPollAttempts_;
};

} // namespace VelProtocol
