#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PtyDevice.h"

namespace {

using namespace std::chrono_literals;

// The rig's device thread is already waiting for input when a test sets its
// framer; the first bytes must still be cut by it.
TEST(PtyDeviceTest, FramerSetAfterStartCutsTheFirstBurst)
{
    VelTestSupport::PtyDevice device([](std::vector<uint8_t> const&) { return VelTestSupport::PtyReply{}; });
    std::this_thread::sleep_for(20ms);
    device.SetFramer([](std::vector<uint8_t> const& pending) { return pending.size() >= 3 ? size_t{3} : size_t{0}; });
    uint8_t const bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ASSERT_EQ(write(device.SlaveDescriptor(), bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    ASSERT_TRUE(device.WaitForFrames(2, 5s));
    EXPECT_EQ(device.Frames(), (std::vector<std::vector<uint8_t>>{{0x01, 0x02, 0x03}, {0x04, 0x05, 0x06}}));
}

} // namespace
