/*
 * Stands in for a real transport by logging each call and answering receives from a queue or, when
 * that is empty, from an attached device model. Both transmit and receive pass through CountCall,
 * which numbers the call and throws a scheduled failure before any reply is taken or the device is
 * reached. One non-recursive mutex is held throughout, including during device callbacks, so a
 * device must not call back into the transport.
 */
#include "ScriptedTransport.h"

#include <stdexcept>
#include <utility>

namespace VelTestSupport {

namespace {
VelCommon::ReaderDefinition DefinitionFor(VelCommon::ProtocolType protocolType)
{
    VelCommon::ReaderDefinition definition{};
    definition.ProtocolType = protocolType;
    return definition;
}
} // namespace

ScriptedTransport::ScriptedTransport(VelCommon::ProtocolType protocolType)
    : Transport(DefinitionFor(protocolType))
{
}

ScriptedTransport::ScriptedTransport(VelCommon::ReaderDefinition const& definition)
    : Transport(definition)
{
}

ScriptedTransport::~ScriptedTransport() = default;

ScriptedDevice::~ScriptedDevice() = default;

// Replaces an earlier device; a null pointer detaches it, after which a receive on an empty queue
// throws again.
void ScriptedTransport::AttachDevice(std::shared_ptr<ScriptedDevice> device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = std::move(device);
}

void ScriptedTransport::QueueReply(std::vector<uint8_t> reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.push_back(std::move(reply));
}

void ScriptedTransport::QueueReplies(std::vector<std::vector<uint8_t>> replies)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& reply : replies) {
        replies_.push_back(std::move(reply));
    }
}

// Failures add up and stay scheduled. The number refers to the whole life of the transport, so one
// set for a call already made has no effect.
void ScriptedTransport::SetFailure(size_t callNumber, std::exception_ptr error, bool perKind, CallKind kind)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(Failure{callNumber, std::move(error), perKind, kind});
}

// Expects mutex_ to be held. The call is logged first, so its number is the new size of calls_. In
// the sequence transmit, receive, transmit, receive, the last call is number 4 overall and number
// 2 of its kind: it matches a per-kind failure for receive 2 or a general one for call 4. If
// several match, the one scheduled first is thrown.
void ScriptedTransport::CountCall(CallKind kind, uint16_t length)
{
    calls_.push_back(Call{kind, length});
    size_t const callNumber = calls_.size();
    size_t kindNumber = 0;
    for (Call const& call : calls_) {
        if (call.kind == kind) {
            ++kindNumber;
        }
    }
    for (Failure const& failure : failures_) {
        bool const hit = failure.perKind ? (failure.kind == kind && failure.callNumber == kindNumber)
                                         : failure.callNumber == callNumber;
        if (hit) {
            std::rethrow_exception(failure.error);
        }
    }
}

// Only logs the retry count; failures cannot be scheduled for it, because it bypasses CountCall.
void ScriptedTransport::init(uint32_t retryCount)
{
    std::lock_guard<std::mutex> lock(mutex_);
    initCalls_.push_back(retryCount);
}

std::vector<uint8_t> ScriptedTransport::receive(VelTransport::TransportPayload& payload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    receiveLengths_.push_back(payload.length);
    CountCall(CallKind::Receive, payload.length);
    // Queued replies win over the device, so a test can override single answers of a device model.
    if (replies_.empty() && device_) {
        return device_->OnReceive(payload.length);
    }
    if (replies_.empty()) {
        throw std::logic_error("ScriptedTransport: receive called with no reply queued");
    }
    std::vector<uint8_t> reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

// The payload is copied before CountCall may throw, so a failed transmit still appears in
// Transmitted, though the device does not see it.
void ScriptedTransport::transmit(VelTransport::TransportPayload& payload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    transmitted_.push_back(SentPayload{payload.data, payload.length, payload.reportType, payload.secret});
    CountCall(CallKind::Transmit, payload.length);
    if (device_) {
        device_->OnTransmit(payload);
    }
}

std::vector<ScriptedTransport::SentPayload> ScriptedTransport::Transmitted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transmitted_;
}

std::vector<std::vector<uint8_t>> ScriptedTransport::TransmittedData() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<uint8_t>> data;
    data.reserve(transmitted_.size());
    for (auto const& sent : transmitted_) {
        data.push_back(sent.data);
    }
    return data;
}

std::vector<uint16_t> ScriptedTransport::ReceiveLengths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return receiveLengths_;
}

std::vector<ScriptedTransport::Call> ScriptedTransport::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

size_t ScriptedTransport::PendingReplies() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_.size();
}

std::vector<uint32_t> ScriptedTransport::InitCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return initCalls_;
}

uint32_t ScriptedTransport::ReceiveDelay() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return receiveDelay_;
}

} // namespace VelTestSupport
