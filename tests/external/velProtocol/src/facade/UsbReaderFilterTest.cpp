#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SysfsFixtureTree.h"
#include "facade/UsbReaderFilter.h"
#include "hidapi_standin/HidApiStandIn.h"

namespace {

namespace standin = HidApiStandIn;
using VelCommon::ReaderDefinition;
using VelProtocol::UsbReaderFilter;
using VelTransport::UsbHidDeviceInfo;

constexpr uint16_t kMaker = UsbReaderFilter::kMakerVendorId;
constexpr uint16_t kSecond = UsbReaderFilter::kSecondVendorId;
constexpr uint16_t kThird = UsbReaderFilter::kThirdVendorId;

// The record discovery must produce, built byte by byte from zero.
ReaderDefinition Expected(uint16_t vendorId, uint16_t productId, std::string const& usbPath,
                          std::string const& serialNumber)
{
    ReaderDefinition definition;
    // Clears padding as well as fields, which the byte comparison needs, and supplies the
    // terminators that the copies below do not write.
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = vendorId;
    definition.DeviceId.ProductId = productId;
    // Copies without a length check, so callers must pass texts that leave room for the
    // terminator: at most 511 characters here and 255 for the serial.
    std::memcpy(definition.DeviceId.UsbPath, usbPath.data(), usbPath.size());
    std::memcpy(definition.DeviceId.SerialNumber, serialNumber.data(), serialNumber.size());
    definition.ProtocolType = VelCommon::ProtocolType::FeatureReport;
    return definition;
}

// Used only in failure messages. Two records can print alike and still differ in bytes after the
// terminator or in padding.
std::string Describe(ReaderDefinition const& d)
{
    return std::to_string(d.DeviceId.VendorId) + ":" + std::to_string(d.DeviceId.ProductId) + " path '" +
           VelCommon::BoundedText(d.DeviceId.UsbPath) + "' serial '" + VelCommon::BoundedText(d.DeviceId.SerialNumber) +
           "' protocol " + std::to_string(static_cast<int>(d.ProtocolType));
}

void ExpectSameRecords(std::vector<ReaderDefinition> const& actual, std::vector<ReaderDefinition> const& expected)
{
    // A size mismatch ends this helper before the loop could index past the shorter list; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(ReaderDefinition)), 0)
            << "reader " << i << ": got " << Describe(actual[i]) << ", want " << Describe(expected[i]);
    }
}

// --- The list ---------------------------------------------------------------

TEST(UsbReaderFilterList, SeventeenPairsUnderThreeVendorsAllAccepted)
{
    // The set drops duplicates while the map counts every entry. As 13 + 2 + 2 is also 17, the
    // list holds no pair twice.
    std::set<std::pair<uint16_t, uint16_t>> pairs;
    std::map<uint16_t, int> perVendor;
    for (VelProtocol::UsbVendorProduct const& entry : UsbReaderFilter::kAcceptedDevices) {
        pairs.insert({entry.VendorId, entry.ProductId});
        ++perVendor[entry.VendorId];
        EXPECT_TRUE(UsbReaderFilter::IsAccepted(entry.VendorId, entry.ProductId));
    }
    EXPECT_EQ(pairs.size(), 17u);
    EXPECT_EQ(perVendor, (std::map<uint16_t, int>{{kMaker, 13}, {kSecond, 2}, {kThird, 2}}));
}

struct PairCase {
    char const* name;
    uint16_t vendorId;
    uint16_t productId;
    bool accepted;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case shows its name instead
// of a byte dump.
void PrintTo(PairCase const& c, std::ostream* os) { *os << c.name; }

class UsbReaderFilterPair : public testing::TestWithParam<PairCase> {};

TEST_P(UsbReaderFilterPair, MatchesOnlyTheExactPair)
{
    EXPECT_EQ(UsbReaderFilter::IsAccepted(GetParam().vendorId, GetParam().productId), GetParam().accepted);
}

// The rejected cases include pairs whose halves are both listed, but not together: 0x0001 belongs
// to the maker and is refused under the second vendor. 0x000E lies just past the last accepted
// maker product. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsbReaderFilterPair,
    testing::Values(PairCase{"FirstMakerProduct", kMaker, 0x0001, true},
                    PairCase{"LastMakerProduct", kMaker, 0x000D, true},
                    PairCase{"OtherVendorProduct", kThird, 0x0202, true},
                    PairCase{"UnlistedMakerProduct", kMaker, 0x000E, false},
                    PairCase{"MakerProductUnderAnotherListedVendor", kSecond, 0x0001, false},
                    PairCase{"OtherVendorsProductUnderTheMaker", kMaker, 0x0101, false},
                    PairCase{"MakerProductUnderAnUnknownVendor", 0x1234, 0x0001, false},
                    PairCase{"ZeroPair", 0, 0, false}),
    [](testing::TestParamInfo<PairCase> const& info) { return std::string(info.param.name); });

// --- One device as a definition ---------------------------------------------

TEST(UsbReaderFilterDefinition, TextsAreCutToTheirFieldsAndTerminated)
{
    UsbHidDeviceInfo device;
    device.VendorId = kMaker;
    device.ProductId = 0x0003;
    // Both texts exceed their fields: 600 characters are cut to 511 and 300 to 255, leaving the
    // last byte of each field as the terminator.
    device.BusPath = std::string(600, 'p');
    device.SerialNumber = std::string(300, 's');
    // Neither this text nor the device node below may show up in the record; the expected one is
    // built without them.
    device.Product = "not used";
    device.Path = "/dev/hidraw9";
    ReaderDefinition const definition = UsbReaderFilter::ToReaderDefinition(device);
    ExpectSameRecords({definition}, {Expected(kMaker, 0x0003, std::string(511, 'p'), std::string(255, 's'))});
}

// The boundary next to the cut: 511 and 255 characters just fit, so a limit one too low would lose
// the last character here.
TEST(UsbReaderFilterDefinition, TextsOfTheFieldsSizeLessOneFitWhole)
{
    UsbHidDeviceInfo device;
    device.VendorId = kSecond;
    device.ProductId = 0x0102;
    device.BusPath = std::string(511, 'p');
    device.SerialNumber = std::string(255, 's');
    ExpectSameRecords({UsbReaderFilter::ToReaderDefinition(device)},
                      {Expected(kSecond, 0x0102, device.BusPath, device.SerialNumber)});
}

// --- Discovery over the hidapi stand-in --------------------------------------

class UsbReaderDiscovery : public testing::Test {
protected:
    standin::Scope scope_;
    VelTestSupport::SysfsFixtureTree tree_;

    // Installed before each test body, so the nodes are in place when discovery looks up where a
    // device is attached.
    void SetUp() override { tree_.Install(); }
    // Checked after every discovery test, so an enumeration list that is not freed fails even a
    // test whose records were right.
    void TearDown() override { EXPECT_EQ(standin::UnfreedEnumerationCount(), 0); }

    // Passing nullopt as the serial stands for a device that reports none.
    static void Add(std::string const& path, uint16_t vendorId, uint16_t productId,
                    std::optional<std::wstring> serial)
    {
        standin::AddDevice(standin::Device{path, vendorId, productId, std::move(serial), L"Some device", std::nullopt,
                                           nullptr});
    }
};

TEST_F(UsbReaderDiscovery, NothingAttachedFindsNothing)
{
    EXPECT_TRUE(UsbReaderFilter::DiscoverAttachedReaders().empty());
}

TEST_F(UsbReaderDiscovery, ReportsListedReadersInEnumerationOrderAsWholeRecords)
{
    // Six devices go in and three come out, in the order they were added. The location text holds
    // the bus in two hex digits, then one digit per port, filled up with zeros: bus 1 with ports
    // 4.2 gives 0x01420000, and bus 1 with port 3 gives 0x01300000.
    Add(tree_.AddUsbHidraw(0, "1", "2"), 0x1234, 0x5678, L"KEYBOARD");     // unrelated vendor
    Add(tree_.AddUsbHidraw(1, "1", "4.2"), kThird, 0x0201, L"B-2");         // listed, other vendor
    Add(tree_.AddUsbHidraw(2, "2", "1"), kMaker, 0x00FF, L"UNLISTED");      // maker, unlisted product
    Add(tree_.AddUsbHidraw(3, "3", "1.1"), kSecond, 0x0005, L"WRONG-VENDOR"); // maker's product, other vendor
    Add(tree_.AddUsbHidraw(4, "1", "3"), kMaker, 0x0001, L"A-1");           // listed, maker
    // A missing location or serial does not exclude a listed reader; the fields stay empty.
    Add(tree_.AddVirtualHidraw(5), kMaker, 0x000D, std::nullopt);          // listed, no location, no serial

    ExpectSameRecords(UsbReaderFilter::DiscoverAttachedReaders(),
                      {Expected(kThird, 0x0201, "0x01420000", "B-2"), Expected(kMaker, 0x0001, "0x01300000", "A-1"),
                       Expected(kMaker, 0x000D, "", "")});
}

// Both entries agree in node, ids and serial, so this covers exact repeats and leaves open which
// of those values decides that two entries are the same device.
TEST_F(UsbReaderDiscovery, ADeviceListedTwiceByHidapiIsReportedOnce)
{
    std::string const node = tree_.AddUsbHidraw(0, "1", "1");
    Add(node, kMaker, 0x0002, L"ONE");
    Add(node, kMaker, 0x0002, L"ONE");
    ExpectSameRecords(UsbReaderFilter::DiscoverAttachedReaders(), {Expected(kMaker, 0x0002, "0x01100000", "ONE")});
}

} // namespace
