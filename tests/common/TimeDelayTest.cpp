#include <gtest/gtest.h>

#include <chrono>

#include "common/TimeDelay.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TimeDelayTest, WaitsAtLeastTheGivenTime)
{
    VelCommon::TimeDelay delay;
    auto const start = Clock::now();
    delay.DelayMilliseconds(30);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST(TimeDelayTest, ZeroOrNegativeReturnsAtOnce)
{
    VelCommon::TimeDelay delay;
    auto const start = Clock::now();
    delay.DelayMilliseconds(-5);
    delay.DelayMilliseconds(0);
    delay.DelaySeconds(-1);
    delay.DelaySeconds(0);
    // Generous bound: only a real sleep of a second or more would exceed it.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
}

} // namespace
