#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptedTransport.h"
#include "support/FuzzInput.h"

namespace VelFuzz {

/// Thrown by `FuzzTransport` when the input has no reply left: the end of
/// one fuzz run, not a failure of the code under test.
struct RepliesExhausted {};

/// A scripted transport whose replies are cut from the fuzz input as the
/// command asks for them. Each receive reads one control byte:
///   0xFF   a reply of exactly the length asked for;
///   0xFE   the transport fails (TransportException), as a reader that stops
///          answering;
///   other  a reply of that many bytes (0 to 253).
/// The reply bytes follow (cut short at the end of the input). Every receive
/// consumes at least one byte, and at most `MaxReceives` are answered, so a
/// command that keeps reading ends.
class FuzzTransport : public VelTestSupport::ScriptedTransport {
public:
    static constexpr size_t MaxReceives = 1200;

    FuzzTransport(VelCommon::ProtocolType protocolType, FuzzInput& input);
    ~FuzzTransport() override;

    std::vector<uint8_t> receive(VelTransport::TransportPayload& payload) override;

    /// Seed making: while set, every transport made answers its receives
    /// from `device` instead of the input and appends, to `seed`, the input
    /// bytes read before the first receive (the command and its arguments)
    /// and then each reply in the input's own format, so that `seed` replays
    /// the same exchange. Not for the fuzzer itself; not synchronised.
    static void RecordSeeds(std::shared_ptr<VelTestSupport::ScriptedDevice> device, std::vector<uint8_t>* seed);

private:
    FuzzInput& input_;
    size_t receives_ = 0;
    std::vector<uint8_t>* seed_ = nullptr;
};

} // namespace VelFuzz
