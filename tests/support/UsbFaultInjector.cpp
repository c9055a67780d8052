#include "UsbFaultInjector.h"

#include <utility>

namespace VelTestSupport {

char const* UsbFaultName(UsbFault fault)
{
    switch (fault) {
    case UsbFault::NoReply: return "NoReply";
    case UsbFault::ShortReply: return "ShortReply";
    case UsbFault::ErrorReply: return "ErrorReply";
    case UsbFault::Disconnect: return "Disconnect";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

UsbFaultInjector::UsbFaultInjector(std::shared_ptr<HidApiStandIn::Responder> reader, std::string path,
                                   size_t replySize)
    : reader_(std::move(reader))
    , path_(std::move(path))
    , replySize_(replySize)
{
}

void UsbFaultInjector::Arm(UsbFault fault, size_t phrase)
{
    bool failNow = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fault_ = fault;
        faultPhrase_ = phrase;
        phrases_ = 0;
        delivered_ = false;
        spoilNextRead_ = false;
        // A disconnect at phrase 1 has no earlier phrase whose handling could trigger it, so it is
        // scripted straight away.
        failNow = fault == UsbFault::Disconnect && phrase == 1;
        if (failNow) {
            delivered_ = true;
        }
    }
    if (failNow) {
        // Both kinds of send are scripted, because the injector does not know which one the host
        // will use next.
        HidApiStandIn::FailDeviceCall(path_, HidApiStandIn::Operation::SendFeatureReport, 1, "Device disconnected");
        HidApiStandIn::FailDeviceCall(path_, HidApiStandIn::Operation::Write, 1, "Device disconnected");
    }
}

void UsbFaultInjector::Disarm()
{
    std::lock_guard<std::mutex> lock(mutex_);
    fault_.reset();
    spoilNextRead_ = false;
}

size_t UsbFaultInjector::Phrases() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return phrases_;
}

void UsbFaultInjector::ResetCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    phrases_ = 0;
}

bool UsbFaultInjector::Delivered() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

void UsbFaultInjector::OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    Phrase(reportId, data, false);
}

void UsbFaultInjector::OnOutputReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    Phrase(reportId, data, true);
}

void UsbFaultInjector::Phrase(uint8_t reportId, std::vector<uint8_t> const& data, bool output)
{
    bool unplugBeforeNext = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++phrases_;
        lastRequest_ = data;
        // Set anew on each phrase, so a spoilt reply the host did not read is dropped at the next
        // send. Armed for phrase 2, the flag is false after phrase 1, true after 2 and false after
        // 3.
        spoilNextRead_ = fault_ && *fault_ != UsbFault::Disconnect && phrases_ == faultPhrase_;
        // The send of the next phrase is the one that meets the unplugged reader.
        if (fault_ && *fault_ == UsbFault::Disconnect && phrases_ + 1 == faultPhrase_) {
            unplugBeforeNext = true;
            delivered_ = true;
        }
    }
    if (output) {
        reader_->OnOutputReport(reportId, data);
    } else {
        reader_->OnFeatureReport(reportId, data);
    }
    if (unplugBeforeNext) {
        // Sends only: the reply to this phrase still arrives.
        HidApiStandIn::FailDeviceCall(path_, HidApiStandIn::Operation::SendFeatureReport, 1, "Device disconnected");
        HidApiStandIn::FailDeviceCall(path_, HidApiStandIn::Operation::Write, 1, "Device disconnected");
    }
}

std::vector<uint8_t> UsbFaultInjector::ErrorReplyTo(std::vector<uint8_t> const& request) const
{
    if (replySize_ != 24) {
        return std::vector<uint8_t>(replySize_, 0x00);
    }
    // Kly36 error packet: "E", the request's letters, "0" padding, carriage return.
    std::vector<uint8_t> reply(24, '0');
    // The request comes without its report ID, so indexes 1 and 2 are its second and third bytes.
    // A request starting "CRM" gives "ERM", twenty "0" characters and the carriage return, 24
    // bytes in all. Missing bytes become "0".
    reply[0] = 'E';
    reply[1] = request.size() > 1 ? request[1] : '0';
    reply[2] = request.size() > 2 ? request[2] : '0';
    reply[23] = '\r';
    return reply;
}

std::optional<std::vector<uint8_t>> UsbFaultInjector::NextFeatureReport(uint8_t reportId, size_t maxLength)
{
    // Asked before the fault is looked at, so the reader's reply is used up even when it is then
    // replaced or dropped.
    std::optional<std::vector<uint8_t>> reply = reader_->NextFeatureReport(reportId, maxLength);
    std::optional<UsbFault> spoil;
    std::vector<uint8_t> request;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spoilNextRead_ && fault_) {
            spoil = fault_;
            spoilNextRead_ = false;
            delivered_ = true;
            request = lastRequest_;
        }
    }
    if (!spoil || !reply) {
        return reply;
    }
    switch (*spoil) {
    case UsbFault::NoReply: return std::nullopt;
    // Rounds down: 24 bytes become 12, 8 become 4.
    case UsbFault::ShortReply: reply->resize(reply->size() / 2); return reply;
    case UsbFault::ErrorReply: return ErrorReplyTo(request);
    case UsbFault::Disconnect: break;
    }
    return reply;
}

} // namespace VelTestSupport
