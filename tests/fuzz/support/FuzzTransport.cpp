/*
 * Answers a command's receives from the fuzz input or, while a recording is set, from a device
 * whose exchange is saved as a seed. The constructor looks at the shared recording once, so
 * RecordSeeds must come before it. Both paths use one format: a control byte, then the reply.
 */
#include "support/FuzzTransport.h"

#include <algorithm>
#include <utility>

#include "transport/TransportException.h"

namespace VelFuzz {

namespace {
struct SeedRecording {
    std::shared_ptr<VelTestSupport::ScriptedDevice> device;
    std::vector<uint8_t>* seed = nullptr;
};

SeedRecording& Recording()
{
    static SeedRecording recording;
    return recording;
}
} // namespace

void FuzzTransport::RecordSeeds(std::shared_ptr<VelTestSupport::ScriptedDevice> device, std::vector<uint8_t>* seed)
{
    Recording() = SeedRecording{std::move(device), seed};
}

FuzzTransport::FuzzTransport(VelCommon::ProtocolType protocolType, FuzzInput& input)
    : ScriptedTransport(protocolType), input_(input)
{
    if (Recording().seed != nullptr && Recording().device) {
        seed_ = Recording().seed;
        AttachDevice(Recording().device);
    }
}

FuzzTransport::~FuzzTransport() = default;

std::vector<uint8_t> FuzzTransport::receive(VelTransport::TransportPayload& payload)
{
    if (seed_ != nullptr) {
        if (receives_ == 0) {
            // By the first receive the command byte and arguments have been read, so they form the
            // seed's head.
            std::vector<uint8_t> const head = input_.Consumed();
            seed_->assign(head.begin(), head.end());
        }
        if (++receives_ > MaxReceives) {
            throw RepliesExhausted{};
        }
        std::vector<uint8_t> reply = ScriptedTransport::receive(payload);
        if (reply.size() == payload.length) {
            // 0xFF stands for exactly the length asked for, whatever it is.
            seed_->push_back(0xFF);
        } else {
            // 0xFE and 0xFF have their own meaning, so a 300-byte reply to a longer request is cut
            // to 253. The caller gets the cut reply too, matching a replay.
            reply.resize(std::min<size_t>(reply.size(), 0xFD));
            seed_->push_back(static_cast<uint8_t>(reply.size()));
        }
        seed_->insert(seed_->end(), reply.begin(), reply.end());
        return reply;
    }
    // Without the empty check, U8 would give zeros and so empty replies until MaxReceives.
    if (input_.Empty() || receives_ >= MaxReceives) {
        throw RepliesExhausted{};
    }
    ++receives_;
    uint8_t const control = input_.U8();
    if (control == 0xFE) {
        throw VelTransport::TransportException("fuzz transport stops answering", "FuzzTransport", 1, "receive");
    }
    // A control byte of 5 queues five bytes however many were asked for, or fewer if the input
    // ends.
    size_t const length = control == 0xFF ? payload.length : control;
    QueueReply(input_.Bytes(length));
    return ScriptedTransport::receive(payload);
}

} // namespace VelFuzz
