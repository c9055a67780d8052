/*
 * Runs the request and reply cycle of the simulated reader over a list of command groups and one
 * shared state. A set-report is either consumed as data that the previous request announced or
 * dispatched to a group, which may leave a pending reply. The next get-report takes that reply
 * once, fits it to the asked length and applies the faults. The transport and hidapi entry points
 * are thin adapters onto the same two handlers, so they share the pending state and the log. The
 * mutex is not recursive, so groups and callbacks must not call back into the reader's locking
 * methods.
 */
#include "SimulatedFeatureReportReader.h"

#include <algorithm>
#include <stdexcept>

#include "SimulatedFeatureReportGroups.h"

namespace VelTestSupport {

namespace {
constexpr size_t kReportSize = 8;
constexpr size_t kConfigurationCount = 4;

bool StartsWith(std::vector<uint8_t> const& request, std::vector<uint8_t> const& prefix)
{
    // The size check must come first, as std::equal would otherwise read past a short request. An
    // empty prefix matches everything.
    return prefix.size() <= request.size() && std::equal(prefix.begin(), prefix.end(), request.begin());
}
} // namespace

SimulatedReaderState::SimulatedReaderState()
{
    for (auto& location : locations) {
        // Value-initialised configurations make every block start as zeros.
        location.assign(kConfigurationCount, Configuration{});
    }
    // An empty extended configuration: version 1, sizes 4/4/2, storage 16,
    // no entries, filler up to the application data.
    extendedConfiguration.fill(0xFF);
    extendedConfiguration[0] = 0x14;
    extendedConfiguration[1] = 0x40;
    extendedConfiguration[2] = 0x20;
    extendedConfiguration[3] = 0x10;
    extendedConfiguration[126] = 0x00;
    extendedConfiguration[127] = 0x00;
}

SimulatedResponse SimulatedResponse::Reply(std::vector<uint8_t> bytes)
{
    // Pads only: a longer reply keeps its length here and is cut when the get-report asks for
    // fewer bytes.
    if (bytes.size() < kReportSize) {
        bytes.resize(kReportSize, 0x00);
    }
    SimulatedResponse response;
    response.reply = std::move(bytes);
    return response;
}

SimulatedResponse SimulatedResponse::NoReply()
{
    return SimulatedResponse{};
}

SimulatedResponse SimulatedResponse::Unknown()
{
    // Built on a zero reply, so the caller sees an ordinary answer; the flag only causes logging.
    SimulatedResponse response = Reply({});
    response.unknown = true;
    return response;
}

SimulatedResponse SimulatedResponse::ThenData(
    std::function<void(std::vector<uint8_t> const& data, SimulatedReaderState& state)> take)
{
    SimulatedResponse response;
    response.takeData = std::move(take);
    return response;
}

SimulatedFeatureReportGroup::~SimulatedFeatureReportGroup() = default;

SimulatedFault SimulatedFault::NoReply(std::vector<uint8_t> match, int times)
{
    SimulatedFault fault;
    fault.kind = Kind::NoReply;
    fault.match = std::move(match);
    fault.remaining = times;
    return fault;
}

SimulatedFault SimulatedFault::ShortReply(std::vector<uint8_t> match, size_t length, int times)
{
    SimulatedFault fault;
    fault.kind = Kind::ShortReply;
    fault.match = std::move(match);
    fault.length = length;
    fault.remaining = times;
    return fault;
}

SimulatedFault SimulatedFault::ReplaceReply(std::vector<uint8_t> match, std::vector<uint8_t> bytes, int times)
{
    SimulatedFault fault;
    fault.kind = Kind::ReplaceReply;
    fault.match = std::move(match);
    fault.bytes = std::move(bytes);
    fault.remaining = times;
    return fault;
}

SimulatedFault SimulatedFault::SetReplyByte(std::vector<uint8_t> match, size_t index, uint8_t value, int times)
{
    SimulatedFault fault;
    fault.kind = Kind::SetReplyByte;
    fault.match = std::move(match);
    fault.index = index;
    fault.value = value;
    fault.remaining = times;
    return fault;
}

SimulatedFeatureReportReader::SimulatedFeatureReportReader()
    : groups_(MakeStandardFeatureReportGroups())
{
}

SimulatedFeatureReportReader::~SimulatedFeatureReportReader() = default;

void SimulatedFeatureReportReader::AddGroup(std::unique_ptr<SimulatedFeatureReportGroup> group)
{
    std::lock_guard<std::mutex> lock(mutex_);
    groups_.push_back(std::move(group));
}

SimulatedReaderState SimulatedFeatureReportReader::GetState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void SimulatedFeatureReportReader::AddFault(SimulatedFault fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(std::move(fault));
}

void SimulatedFeatureReportReader::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

void SimulatedFeatureReportReader::HandleSetReport(std::vector<uint8_t> const& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(data);

    // Announced data takes precedence over dispatch, so a phrase that looks like a command is
    // still stored as data.
    if (pendingData_) {
        auto take = std::move(pendingData_);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly;
        // otherwise the next request could be taken as data again.
        pendingData_ = nullptr;
        // Drops the read reply of the announcing request. A get-report after the write returns
        // zeros, and faults still match against that request because pendingRequest_ is unchanged.
        pendingReply_.reset();
        take(data, state_);
        return;
    }

    pendingRequest_ = data;
    pendingReply_.reset();
    // Searching backwards asks the newest group first, which lets a test override a built-in one
    // through AddGroup.
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
        if ((*group)->Accepts(data, state_)) {
            SimulatedResponse response = (*group)->Handle(data, state_);
            if (response.unknown) {
                unknownRequests_.push_back(data);
            }
            // Both members are overwritten even when empty, so nothing from an earlier request
            // remains.
            pendingReply_ = std::move(response.reply);
            pendingData_ = std::move(response.takeData);
            return;
        }
    }
    unknownRequests_.push_back(data);
    pendingReply_ = std::vector<uint8_t>(kReportSize, 0x00);
}

std::optional<std::vector<uint8_t>> SimulatedFeatureReportReader::HandleGetReport(size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++getReportCount_;
    // A read after a code that could announce data makes that code a read.
    pendingData_ = nullptr;

    std::vector<uint8_t> reply = pendingReply_.value_or(std::vector<uint8_t>(kReportSize, 0x00));
    // A reply is delivered once: a second get-report without a new request returns zeros.
    pendingReply_.reset();
    // The length is fitted before the faults run, so a replacement reply keeps its own size, and a
    // short reply can only shrink the result.
    reply.resize(length, 0x00);

    // Matching faults apply in the order they were added, each working on the result of the one
    // before.
    for (auto& fault : faults_) {
        if (fault.remaining == 0 || !StartsWith(pendingRequest_, fault.match)) {
            continue;
        }
        // Negative counts are left alone and so never run out. A count of 2 goes to 1, then 0, and
        // is skipped from then on.
        if (fault.remaining > 0) {
            --fault.remaining;
        }
        switch (fault.kind) {
        case SimulatedFault::Kind::NoReply:
            // Returning here leaves later faults unapplied and their counts unspent. The pending
            // reply is already gone, so a retry has to send the request again.
            return std::nullopt;
        case SimulatedFault::Kind::ShortReply:
            reply.resize(std::min(reply.size(), fault.length));
            break;
        case SimulatedFault::Kind::ReplaceReply:
            reply = fault.bytes;
            break;
        case SimulatedFault::Kind::SetReplyByte:
            // An index beyond the reply changes nothing, though the use has already been counted.
            if (fault.index < reply.size()) {
                reply[fault.index] = fault.value;
            }
            break;
        }
    }
    return reply;
}

void SimulatedFeatureReportReader::OnTransmit(VelTransport::TransportPayload const& payload)
{
    HandleSetReport(payload.data);
}

std::vector<uint8_t> SimulatedFeatureReportReader::OnReceive(uint16_t length)
{
    std::optional<std::vector<uint8_t>> reply = HandleGetReport(length);
    if (!reply) {
        throw std::runtime_error("Unable to receive feature report. Library message: the simulated reader did not answer");
    }
    return *reply;
}

void SimulatedFeatureReportReader::OnFeatureReport(uint8_t /*reportId*/, std::vector<uint8_t> const& data)
{
    HandleSetReport(data);
}

std::optional<std::vector<uint8_t>> SimulatedFeatureReportReader::NextFeatureReport(uint8_t /*reportId*/,
                                                                                   size_t maxLength)
{
    // Caps the read at 8 bytes, whatever buffer the caller offers; OnReceive instead pads to the
    // full length asked.
    return HandleGetReport(std::min(maxLength, kReportSize));
}

std::vector<std::vector<uint8_t>> SimulatedFeatureReportReader::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::vector<uint8_t>> SimulatedFeatureReportReader::UnknownRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return unknownRequests_;
}

size_t SimulatedFeatureReportReader::GetReportCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return getReportCount_;
}

} // namespace VelTestSupport
