/*
 * Implements the blocking waits with std::this_thread::sleep_for, so a wait lasts at least the
 * requested time and may run longer under scheduling delays.
 */
#include "common/TimeDelay.h"

#include <chrono>
#include <thread>

namespace VelCommon {

TimeDelay::~TimeDelay() = default;

void TimeDelay::DelayMilliseconds(int milliseconds)
{
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void TimeDelay::DelaySeconds(int seconds)
{
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
}

} // namespace VelCommon
