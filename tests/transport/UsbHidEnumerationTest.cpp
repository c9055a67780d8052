#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SysfsFixtureTree.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "hidapi_standin/ScriptedResponder.h"
#include "transport/HidDevice.h"
#include "transport/TransportException.h"
#include "transport/UsbHidDeviceInfo.h"
#include "transport/UsbHidTransport.h"

namespace {

namespace standin = HidApiStandIn;
using VelCommon::ReaderDefinition;
using VelTestSupport::SysfsFixtureTree;
using VelTransport::EnumerateUsbHidDevices;
using VelTransport::TransportPayload;
using VelTransport::UsbHidDeviceInfo;
using VelTransport::UsbHidTransport;

constexpr uint16_t kVendor = 0x1A2B;
constexpr uint16_t kProduct = 0x3C4D;

ReaderDefinition BusPathDefinition(char const* usbPath, char const* serialNumber = "")
{
    ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = kVendor;
    definition.DeviceId.ProductId = kProduct;
    // Copying at most size minus one into a zeroed field leaves the last byte zero, so an overlong
    // text is cut but stays terminated.
    std::strncpy(definition.DeviceId.UsbPath, usbPath, sizeof(definition.DeviceId.UsbPath) - 1);
    std::strncpy(definition.DeviceId.SerialNumber, serialNumber, sizeof(definition.DeviceId.SerialNumber) - 1);
    definition.ProtocolType = VelCommon::ProtocolType::FeatureReport;
    return definition;
}

class UsbHidEnumerationTest : public ::testing::Test {
protected:
    standin::Scope scope_;
    SysfsFixtureTree tree_;

    void SetUp() override { tree_.Install(); }

    void TearDown() override
    {
        EXPECT_EQ(standin::UnfreedEnumerationCount(), 0);
        EXPECT_EQ(standin::InvalidHandleUses(), 0);
    }

    // Readers added here share one vendor and product ID, so only path and serial number can tell
    // them apart. The returned responder lets a test ask whether this particular reader got a
    // report.
    std::shared_ptr<standin::ScriptedResponder> AddReader(std::string const& path, std::wstring const& serial)
    {
        auto responder = std::make_shared<standin::ScriptedResponder>();
        standin::AddDevice(standin::Device{path, kVendor, kProduct, serial, L"Reader", std::nullopt, responder});
        return responder;
    }
};

// Five entries go in and three come out: the second entry for the same node and the one without a
// path are dropped. The others keep the order in which hidapi gave them.
TEST_F(UsbHidEnumerationTest, ListsEachPathOnceWithItsBusPath)
{
    std::string const usbNode = tree_.AddUsbHidraw(0, "1", "4.2");
    std::string const virtualNode = tree_.AddVirtualHidraw(1);
    standin::AddDevice(standin::Device{usbNode, 0x1111, 0x2222, L"S-1", L"First", std::nullopt, nullptr});
    // hidapi lists a device once per usage; the first entry wins.
    standin::AddDevice(standin::Device{usbNode, 0x1111, 0x2222, L"S-other", L"Second", std::nullopt, nullptr});
    standin::AddDevice(standin::Device{"", 0x3333, 0x4444, L"S-3", L"No path", std::nullopt, nullptr});
    standin::AddDevice(
        standin::Device{virtualNode, 0x5555, 0x6666, std::nullopt, std::nullopt, std::nullopt, nullptr});
    // Not representable in the C locale the tests run in: left empty rather than mangled.
    standin::AddDevice(standin::Device{"/dev/hidraw7", 0x7777, 0x8888, L"\u00e9t\u00e9", L"Lecteur \u00e9", std::nullopt,
                                       nullptr});

    std::vector<UsbHidDeviceInfo> const devices = EnumerateUsbHidDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].Path, usbNode);
    // Bus 1 fills the top byte and ports 4 and 2 take one hex digit each from the left, with zeros
    // filling the rest: 01, 4, 2, 0000.
    EXPECT_EQ(devices[0].BusPath, "0x01420000");
    EXPECT_EQ(devices[0].VendorId, 0x1111);
    EXPECT_EQ(devices[0].ProductId, 0x2222);
    EXPECT_EQ(devices[0].Product, "First");
    EXPECT_EQ(devices[0].SerialNumber, "S-1");
    EXPECT_EQ(devices[1].Path, virtualNode);
    // A node without a USB parent is still listed, only without a bus path, and its missing
    // strings come out as empty text.
    EXPECT_EQ(devices[1].BusPath, "");
    EXPECT_EQ(devices[1].SerialNumber, "");
    EXPECT_EQ(devices[1].Product, "");
    EXPECT_EQ(devices[2].Path, "/dev/hidraw7");
    EXPECT_EQ(devices[2].BusPath, ""); // no node in the tree
    EXPECT_EQ(devices[2].SerialNumber, "");
    EXPECT_EQ(devices[2].Product, "");

    // One pass over hidapi's list must be enough, and that list must be handed back once.
    ASSERT_EQ(standin::CallsOf("hid_enumerate").size(), 1u);
    EXPECT_EQ(standin::CallsOf("hid_free_enumeration").size(), 1u);
}

TEST_F(UsbHidEnumerationTest, NothingAttachedGivesAnEmptyList)
{
    EXPECT_TRUE(EnumerateUsbHidDevices().empty());
}

struct BusPathCase {
    char const* label;
    char const* usbPath;
    int expectedReader; // index into the three readers, -1: none opens
    // Read only for rows in which no reader opens. It separates a search that found nothing from a
    // text rejected before the search.
    bool enumerates = true;
};

void PrintTo(BusPathCase const& c, std::ostream* os) { *os << c.label; }

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class UsbHidOpenByBusPath : public UsbHidEnumerationTest, public ::testing::WithParamInterface<BusPathCase> {};

TEST_P(UsbHidOpenByBusPath, OpensTheReaderAtThatPlaceAmongSeveral)
{
    BusPathCase const& c = GetParam();
    // Three readers of one model with one serial number: only the bus path tells them apart.
    std::vector<std::shared_ptr<standin::ScriptedResponder>> readers = {
        AddReader(tree_.AddUsbHidraw(0, "1", "4.1"), L"SAME"),
        AddReader(tree_.AddUsbHidraw(1, "1", "4.2"), L"SAME"),
        AddReader(tree_.AddUsbHidraw(2, "1", "1.2.3.4.5.6"), L"SAME"),
    };

    UsbHidTransport transport(BusPathDefinition(c.usbPath));
    if (c.expectedReader < 0) {
        // A single attempt is enough here, and it keeps the retry pauses short.
        EXPECT_THROW(transport.init(1), VelTransport::TransportException);
        EXPECT_TRUE(standin::CallsOf("hid_open_path").empty());
        // A bus path that finds nothing must not fall back to opening by vendor and product ID,
        // which would pick one of the three readers at random.
        EXPECT_TRUE(standin::CallsOf("hid_open").empty());
        EXPECT_EQ(standin::CallsOf("hid_enumerate").empty(), !c.enumerates);
        return;
    }
    transport.init(1);
    TransportPayload payload;
    payload.data = {0x42};
    transport.transmit(payload);
    // The transport does not say which reader it opened, so one report is sent and each responder
    // is asked: the expected reader must have one, the others none.
    for (size_t i = 0; i < readers.size(); ++i) {
        EXPECT_EQ(readers[i]->Received().size(), static_cast<int>(i) == c.expectedReader ? 1u : 0u) << "reader " << i;
    }
    EXPECT_TRUE(standin::CallsOf("hid_open").empty());
}

// "21102592" is 0x01420000 in decimal, so both rows open reader 1. Reader 2 sits on ports
// 1.2.3.4.5.6 of bus 1, which gives 0x01123456. 0x01123400 finds it because its low byte is zero,
// while 0x01123457 must match in full and finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, UsbHidOpenByBusPath,
    ::testing::Values(BusPathCase{"Hex", "0x01420000", 1}, BusPathCase{"Decimal", "21102592", 1},
                      BusPathCase{"FirstPort", "0x01410000", 0}, BusPathCase{"SixTiersExact", "0x01123456", 2},
                      // A requested identifier with a zero low byte also takes the device below it.
                      BusPathCase{"LowByteCleared", "0x01123400", 2},
                      BusPathCase{"NonZeroLowByteIsExact", "0x01123457", -1},
                      BusPathCase{"NoDeviceThere", "0x01430000", -1},
                      // A malformed text fails before anything is enumerated.
                      BusPathCase{"Malformed", "0x0142zz00", -1, false},
                      // Not valid text in the C locale the tests run in.
                      BusPathCase{"NotText", "0x0142\xff", -1, false}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(UsbHidEnumerationTest, TheBusPathWinsOverTheSerialNumber)
{
    auto bySerial = AddReader(tree_.AddUsbHidraw(0, "2", "1"), L"WANTED");
    auto byPath = AddReader(tree_.AddUsbHidraw(1, "2", "2"), L"OTHER");

    // The two criteria point at different readers: the serial number at port 1 of bus 2, the path
    // 0x02200000 at port 2. Only the second may receive the report.
    UsbHidTransport transport(BusPathDefinition("0x02200000", "WANTED"));
    transport.init(1);
    TransportPayload payload;
    payload.data = {1};
    transport.transmit(payload);
    EXPECT_EQ(byPath->Received().size(), 1u);
    EXPECT_TRUE(bySerial->Received().empty());
}

TEST_F(UsbHidEnumerationTest, ResolveAndOpenFailuresNameThePaths)
{
    std::string const node = tree_.AddUsbHidraw(3, "1", "4.2");
    AddReader(node, L"S");
    EXPECT_EQ(VelTransport::HidDevice::ResolveUsbBusPath("0x01420000"), node);
    // Resolving reports a place without a device as empty text. It is OpenUsbBusPath that turns
    // this into an exception.
    EXPECT_EQ(VelTransport::HidDevice::ResolveUsbBusPath("0x01430000"), "");

    VelTransport::HidDevice device;
    try {
        device.OpenUsbBusPath("0x01430000");
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to resolve USB bus path '0x01430000' to HID device path");
    }
    // Only one open of this node is set to fail. The same HidDevice object can therefore open it
    // on the next call, which shows that a failed open leaves the object usable.
    standin::FailOpen(node, 1, "Permission denied");
    try {
        device.OpenUsbBusPath("0x01420000");
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to open device at /dev/hidraw3 (resolved from 0x01420000). Library message: Permission denied");
    }
    EXPECT_FALSE(device.IsOpen());
    device.OpenUsbBusPath("0x01420000");
    EXPECT_TRUE(device.IsOpen());
    device.Close();
    EXPECT_EQ(standin::OpenHandleCount(), 0);
}

// Discovery may enumerate while other threads open and close readers; hidapi's
// process-wide calls must still never overlap. Under ThreadSanitizer an
// overlap is also a reported race on the stand-in's global state.
TEST_F(UsbHidEnumerationTest, ConcurrentEnumerationAndOpeningNeverOverlapInHidapi)
{
    constexpr int kReaders = 4;
    std::vector<std::string> busPaths;
    for (int i = 0; i < kReaders; ++i) {
        std::string const node = tree_.AddUsbHidraw(i, "3", std::to_string(i + 1));
        auto responder = AddReader(node, L"SN" + std::to_wstring(i));
        responder->SetDefaultReply({1, 2, 3, 4, 5, 6, 7, 8});
        // Port i + 1 must fit one hex digit for the text to name the right place: reader 0 gives
        // 0x03100000. This holds for up to nine readers.
        busPaths.push_back("0x03" + std::to_string(i + 1) + "00000");
    }
    // Stretching the process-wide calls makes it far more likely that missing locking shows up as
    // an overlap.
    standin::SetProcessWideCallDuration(std::chrono::microseconds(200));

    // The threads only count failures. The expectations are checked in the main thread after the
    // join.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&failures] {
            for (int round = 0; round < 15; ++round) {
                if (EnumerateUsbHidDevices().size() != static_cast<size_t>(kReaders)) {
                    ++failures;
                }
            }
        });
    }
    for (int t = 0; t < kReaders; ++t) {
        // t is captured by value because the loop changes it while the threads run. The references
        // stay valid because the threads are joined before the function ends.
        threads.emplace_back([&failures, &busPaths, t] {
            for (int round = 0; round < 8; ++round) {
                // An exception that leaves a thread's function ends the whole process, so it is
                // caught and counted as a failure.
                try {
                    // Alternate between the two ways of opening.
                    std::string const serial = "SN" + std::to_string(t);
                    ReaderDefinition const definition = round % 2 == 0
                                                            ? BusPathDefinition(busPaths[static_cast<size_t>(t)].c_str())
                                                            : BusPathDefinition("", serial.c_str());
                    UsbHidTransport transport(definition);
                    transport.init(1);
                    TransportPayload payload;
                    payload.data = {static_cast<uint8_t>(t)};
                    payload.length = 8;
                    transport.transmit(payload);
                    if (transport.receive(payload) != std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}) {
                        ++failures;
                    }
                } catch (std::exception const&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(standin::ProcessWideOverlaps(), 0);
    EXPECT_EQ(standin::OpenHandleCount(), 0);
    // Four threads with eight rounds each make 32 opens. Half go by bus path and half by serial
    // number, so the two calls are added up. A retried open would push the sum higher.
    EXPECT_EQ(standin::CallsOf("hid_open_path").size() + standin::CallsOf("hid_open").size(),
              static_cast<size_t>(kReaders * 8));
}

} // namespace
