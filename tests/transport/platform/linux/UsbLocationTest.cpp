/*
 * Checks how the path of a hidraw node becomes a packed 32-bit USB location, read from a device
 * tree that each test builds for itself. Most lookups pass the fixture's root to
 * UsbLocation::OfHidPath, so the machine's own devices play no part; the last test installs the
 * root instead and leaves that argument out. Zero is the answer wherever no location can be given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "SysfsFixtureTree.h"
#include "transport/UsbLocation.h"

namespace {

using VelTestSupport::SysfsFixtureTree;
using VelTransport::UsbLocation;

struct LocationCase {
    char const* label;
    char const* busnum;
    char const* devpath;
    // The bus number fills the top byte and each port takes one hex digit after it, from the left,
    // with unused digits left at 0: bus 1 with ports 4.2 gives 0x01420000.
    uint32_t expected; // 0: no location
};

void PrintTo(LocationCase const& c, std::ostream* os) { *os << c.label; }

class UsbLocationFromSysfs : public ::testing::TestWithParam<LocationCase> {};

TEST_P(UsbLocationFromSysfs, PacksBusAndPortsOrGivesNone)
{
    LocationCase const& c = GetParam();
    SysfsFixtureTree tree;
    std::string const node = tree.AddUsbHidraw(3, c.busnum, c.devpath);
    EXPECT_EQ(UsbLocation::OfHidPath(node, tree.Root()), c.expected)
        << std::hex << "bus " << c.busnum << " devpath " << c.devpath;
}

// The accepted cases reach the limits of the packing: 8 bits for the bus and six ports of 4 bits
// each, so bus 255 with six ports of 15 gives 0xFFFFFFFF. One step beyond, with bus 256, port 16
// or a seventh tier, must give 0 and not a truncated value that could belong to another device.
INSTANTIATE_TEST_SUITE_P(
    Devices, UsbLocationFromSysfs,
    ::testing::Values(LocationCase{"HubPort", "1", "4.2", 0x01420000u},
                      LocationCase{"RootPort", "2", "1", 0x02100000u},
                      LocationCase{"SixTiers", "3", "1.2.3.4.5.6", 0x03123456u},
                      LocationCase{"Largest", "255", "15.15.15.15.15.15", 0xFFFFFFFFu},
                      LocationCase{"BusAbove255", "256", "1", 0},
                      LocationCase{"BusZero", "0", "1", 0},
                      LocationCase{"SevenTiers", "1", "1.2.3.4.5.6.7", 0},
                      LocationCase{"PortAbove15", "1", "4.16", 0},
                      LocationCase{"PortZero", "1", "0", 0},
                      LocationCase{"EmptyDevpath", "1", "", 0},
                      LocationCase{"EmptyTier", "1", "4..2", 0},
                      LocationCase{"NotANumber", "1", "4.x", 0},
                      LocationCase{"BusNotANumber", "1a", "4", 0}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(UsbLocationTest, DevicesWithoutAUsbAncestorOrNodeHaveNone)
{
    SysfsFixtureTree tree;
    std::string const virtualNode = tree.AddVirtualHidraw(4);
    // This node resolves under the right root, so the zero of the last lookup can only come from
    // the root that does not exist.
    tree.AddUsbHidraw(5, "1", "2");
    EXPECT_EQ(UsbLocation::OfHidPath(virtualNode, tree.Root()), 0u);
    EXPECT_EQ(UsbLocation::OfHidPath("/dev/hidraw9", tree.Root()), 0u); // no such node
    EXPECT_EQ(UsbLocation::OfHidPath("/dev/hidraw5", tree.Root() + "/missing"), 0u);
}

TEST(UsbLocationTest, OnlyHidrawNodePathsAreLookedUp)
{
    SysfsFixtureTree tree;
    // The node exists, so a lookup that trimmed or normalised one of the texts below would find it
    // and return a nonzero value.
    tree.AddUsbHidraw(5, "1", "2");
    // A sibling "hidraw" entry outside the class directory must not be reachable through the path text.
    for (char const* path : {"", "hidraw5", "/dev/hidraw", "/dev/hidraw5/", "/dev/hidraw5/../hidraw5",
                             "/dev/hidraw../../class/hidraw/hidraw5", "/dev/hidraw-5", "/tmp/hidraw5",
                             "/dev/hidraw0000000005"}) {
        EXPECT_EQ(UsbLocation::OfHidPath(path, tree.Root()), 0u) << path;
    }
    // The plain path of the same node still resolves, which shows that the zeros above come from
    // the path texts and not from the tree.
    EXPECT_EQ(UsbLocation::OfHidPath("/dev/hidraw5", tree.Root()), 0x01200000u);
}

TEST(UsbLocationTest, TheInstalledRootIsUsedUntilReset)
{
    std::string const defaultRoot = UsbLocation::DeviceTreeRoot();
    EXPECT_EQ(defaultRoot, "/sys");
    {
        SysfsFixtureTree tree;
        std::string const node = tree.AddUsbHidraw(1, "7", "3.1");
        tree.Install();
        EXPECT_EQ(UsbLocation::DeviceTreeRoot(), tree.Root());
        EXPECT_EQ(UsbLocation::OfHidPath(node), 0x07310000u);
    }
    EXPECT_EQ(UsbLocation::DeviceTreeRoot(), defaultRoot);
}

} // namespace
