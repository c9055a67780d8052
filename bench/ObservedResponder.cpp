/*
 * Passes feature reports through to a wrapped device, and counts and times each read under a mutex
 * so that another thread can wait for the next one.
 */
#include "ObservedResponder.h"

#include <utility>

namespace VelBench {

ObservedResponder::ObservedResponder(std::shared_ptr<HidApiStandIn::Responder> device)
    : device_(std::move(device))
{
}

void ObservedResponder::OnFeatureReport(uint8_t reportId, std::vector<uint8_t> const& data)
{
    device_->OnFeatureReport(reportId, data);
}

std::optional<std::vector<uint8_t>> ObservedResponder::NextFeatureReport(uint8_t reportId, size_t maxLength)
{
    std::optional<std::vector<uint8_t>> reply = device_->NextFeatureReport(reportId, maxLength);
    {
        // The device has already replied, so a slow reply does not hold the lock. A read without a
        // reply counts too.
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads_;
        lastReadAt_ = Clock::now();
    }
    changed_.notify_all();
    return reply;
}

uint64_t ObservedResponder::ReadCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
}

std::optional<ObservedResponder::Clock::time_point> ObservedResponder::WaitForReadAfter(
    uint64_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate handles spurious wake-ups and reads that came before the wait.
    if (!changed_.wait_for(lock, timeout, [&] { return reads_ > count; })) {
        return std::nullopt;
    }
    return lastReadAt_;
}

ObservedResponder::Clock::time_point ObservedResponder::LastReadAt() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastReadAt_;
}

} // namespace VelBench
