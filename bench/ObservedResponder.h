#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hidapi_standin/HidApiStandIn.h"

namespace VelBench {

/// Puts itself between the hidapi stand-in and a simulated reader and notes
/// when each feature report read was answered, so a benchmark can tell when
/// a poll read has just ended. Everything else is the reader's.
class ObservedResponder : public HidApiStandIn::Responder {
public:
    using Clock = std::chrono::steady_clock;

    explicit ObservedResponder(std::shared_ptr<HidApiStandIn::Responder> device);

    void OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data) override;
    std::optional<std::vector<uint8_t>> NextFeatureReport(uint8_t reportId, size_t maxLength) override;

    /// Reads answered so far.
    uint64_t ReadCount() const;
    /// Waits until more than `count` reads were answered, or the timeout
    /// passes; returns the time the latest read was answered.
    std::optional<Clock::time_point> WaitForReadAfter(uint64_t count, std::chrono::milliseconds timeout);
    Clock::time_point LastReadAt() const;

private:
    std::shared_ptr<HidApiStandIn::Responder> device_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t reads_ = 0;
    Clock::time_point lastReadAt_{};
};

} // namespace VelBench
