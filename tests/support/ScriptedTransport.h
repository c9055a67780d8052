#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "ReaderDefinition.h"
#include "transport/Transport.h"
#include "transport/TransportPayload.h"

namespace VelTestSupport {

/// A device model behind a `ScriptedTransport`: it sees every transmitted
/// payload and answers every receive for which no reply is queued.
class ScriptedDevice {
public:
    virtual ~ScriptedDevice();
    virtual void OnTransmit(VelTransport::TransportPayload const& payload) = 0;
    /// The reply to a receive of `length` bytes; throws when the device does
    /// not answer.
    virtual std::vector<uint8_t> OnReceive(uint16_t length) = 0;
};

/// A transport that plays a script instead of talking to a device.
///
/// It records every transmitted payload (bytes, length, report type, secret
/// flag) and the length of every receive, answers each receive with the next
/// queued reply exactly as queued (empty and short replies included, nothing
/// padded), and can throw a chosen exception on a chosen call. A receive with
/// no reply queued throws std::logic_error, so a command that reads more than
/// the test scripted fails loudly.
///
/// Calls are numbered from 1 in the order they arrive; `transmit` and
/// `receive` share one count (`init` is not counted). A call that throws is
/// still recorded, and a throwing receive consumes no reply.
///
/// All members lock one mutex, so a test thread may inspect the record while
/// another thread drives the transport.
class ScriptedTransport : public VelTransport::Transport {
public:
    struct SentPayload {
        std::vector<uint8_t> data;
        uint16_t length = 0;
        uint8_t reportType = 0;
        bool secret = false;
    };

    enum class CallKind { Transmit, Receive };

    struct Call {
        CallKind kind;
        /// Transmit: the payload's length; receive: the length asked for.
        uint16_t length;
    };

    /// Made from a zeroed definition with the given protocol type.
    explicit ScriptedTransport(VelCommon::ProtocolType protocolType = VelCommon::ProtocolType::FeatureReport);
    explicit ScriptedTransport(VelCommon::ReaderDefinition const& definition);
    ~ScriptedTransport() override;

    /// Appends replies to the queue, answered in order.
    void QueueReply(std::vector<uint8_t> reply);
    void QueueReplies(std::vector<std::vector<uint8_t>> replies);

    /// Puts a device model behind the transport: every transmit (that does
    /// not throw) reaches it, and it answers each receive that finds no
    /// queued reply. Scheduled failures still come first.
    void AttachDevice(std::shared_ptr<ScriptedDevice> device);

    /// Throws `error` (by its own type, so handlers see what the transport
    /// would throw) on the n-th call of any kind, counting from 1.
    template <class E>
    void ThrowOnCall(size_t callNumber, E const& error)
    {
        SetFailure(callNumber, std::make_exception_ptr(error), false, CallKind::Transmit);
    }
    /// The same, counting only calls of one kind (the n-th receive, say).
    template <class E>
    void ThrowOnCallOfKind(CallKind kind, size_t callNumber, E const& error)
    {
        SetFailure(callNumber, std::make_exception_ptr(error), true, kind);
    }

    void init(uint32_t retryCount) override;
    std::vector<uint8_t> receive(VelTransport::TransportPayload& payload) override;
    void transmit(VelTransport::TransportPayload& payload) override;

    /// Every transmitted payload, in order.
    std::vector<SentPayload> Transmitted() const;
    /// The bytes of every transmitted payload, in order.
    std::vector<std::vector<uint8_t>> TransmittedData() const;
    /// The length asked for by every receive, in order.
    std::vector<uint16_t> ReceiveLengths() const;
    /// Every transmit and receive, in order.
    std::vector<Call> Calls() const;
    /// Replies queued but not yet read.
    size_t PendingReplies() const;
    /// Retry counts of the `init` calls, in order.
    std::vector<uint32_t> InitCalls() const;
    /// The receive delay the transport holds.
    uint32_t ReceiveDelay() const;

private:
    struct Failure {
        size_t callNumber = 0;
        std::exception_ptr error;
        bool perKind = false;
        CallKind kind = CallKind::Transmit;
    };

    void SetFailure(size_t callNumber, std::exception_ptr error, bool perKind, CallKind kind);
    // Records the call and throws when a failure is scheduled for it.
    void CountCall(CallKind kind, uint16_t length);

    mutable std::mutex mutex_;
    std::deque<std::vector<uint8_t>> replies_;
    std::vector<SentPayload> transmitted_;
    std::vector<uint16_t> receiveLengths_;
    std::vector<Call> calls_;
    std::vector<uint32_t> initCalls_;
    std::vector<Failure> failures_;
    std::shared_ptr<ScriptedDevice> device_;
};

} // namespace VelTestSupport
