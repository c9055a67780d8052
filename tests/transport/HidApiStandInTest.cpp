// The simulated readers of later layers rely on the stand-in keeping hidapi's
// contract; these cases pin the parts they build on.
#include <gtest/gtest.h>

#include <hidapi.h>

#include <memory>
#include <string>
#include <vector>

#include "hidapi_standin/HidApiStandIn.h"
#include "hidapi_standin/ScriptedResponder.h"

namespace {

namespace standin = HidApiStandIn;

// Member order matters: scope_ is built first and destroyed last, so the table is cleared before
// SetUp adds the device and again after responder_ has been released. The responder is shared with
// the table, which lets a test queue replies and inspect traffic while the device is in use.
class HidApiStandInTest : public ::testing::Test {
protected:
    standin::Scope scope_;
    std::shared_ptr<standin::ScriptedResponder> responder_ = std::make_shared<standin::ScriptedResponder>();

    void SetUp() override
    {
        standin::Device device;
        device.path = "/dev/hidraw1";
        device.vendorId = 0x1111;
        device.productId = 0x2222;
        device.serialNumber = L"ABC";
        device.responder = responder_;
        standin::AddDevice(device);
    }
};

TEST_F(HidApiStandInTest, FeatureReportsCarryTheReportIdFirstAndReadsCountIt)
{
    hid_device* dev = hid_open(0x1111, 0x2222, L"ABC");
    ASSERT_NE(dev, nullptr);
    // The first byte is the report ID. The call returns 4 because it counts that byte, while the
    // responder gets only the three bytes after it.
    unsigned char const out[4] = {0x00, 0x10, 0x20, 0x30};
    EXPECT_EQ(hid_send_feature_report(dev, out, sizeof(out)), 4);
    ASSERT_EQ(responder_->Received().size(), 1u);
    EXPECT_EQ(responder_->Received()[0].reportId, 0);
    EXPECT_EQ(responder_->Received()[0].data, (std::vector<uint8_t>{0x10, 0x20, 0x30}));

    // Ten bytes are queued but the 9-byte buffer has room for eight after the report ID, so 9 and
    // 10 are dropped and in[8] holds 8.
    responder_->QueueReply({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    unsigned char in[9] = {};
    EXPECT_EQ(hid_get_feature_report(dev, in, sizeof(in)), 9); // cut to the buffer, plus the report ID
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[8], 8);

    // The queue is empty by now, so the default reply of eight zero bytes is cut to three: 3 plus
    // the report ID gives 4.
    standin::ShortReplies("/dev/hidraw1", 1, 3);
    unsigned char shortIn[9] = {};
    EXPECT_EQ(hid_get_feature_report(dev, shortIn, sizeof(shortIn)), 4);

    standin::FailDeviceCall("/dev/hidraw1", standin::Operation::GetFeatureReport, 1, "broken pipe");
    EXPECT_EQ(hid_get_feature_report(dev, in, sizeof(in)), -1);
    EXPECT_EQ(std::wstring(hid_error(dev)), L"broken pipe");
    // The text describes the last call only: a successful one says there was no error.
    EXPECT_EQ(hid_get_feature_report(dev, in, sizeof(in)), 9);
    EXPECT_EQ(std::wstring(hid_error(dev)), L"Success");

    hid_close(dev);
    EXPECT_EQ(standin::OpenHandleCount(), 0);
    EXPECT_EQ(hid_send_feature_report(dev, out, sizeof(out)), -1);
    EXPECT_EQ(standin::InvalidHandleUses(), 1);
}

TEST_F(HidApiStandInTest, OpenFailuresAndEnumerationsAreScriptedAndCounted)
{
    EXPECT_EQ(hid_open(0x1111, 0x2222, L"XYZ"), nullptr);
    EXPECT_EQ(std::wstring(hid_error(nullptr)), L"Device with requested VID/PID/(SerialNumber) not found");
    // The failure is scripted for one open, so the second attempt on the same path must succeed.
    standin::FailOpen("/dev/hidraw1", 1, "busy");
    EXPECT_EQ(hid_open_path("/dev/hidraw1"), nullptr);
    EXPECT_EQ(std::wstring(hid_error(nullptr)), L"busy");
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(standin::OpenHandleCount(), 1);

    // Zero for vendor and product matches any device. A filter that matches nothing gives a null
    // list, as the 0x9999 call below shows.
    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->path, "/dev/hidraw1");
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(standin::UnfreedEnumerationCount(), 1);
    hid_free_enumeration(list);
    EXPECT_EQ(standin::UnfreedEnumerationCount(), 0);
    EXPECT_EQ(hid_enumerate(0x9999, 0), nullptr);

    // Unplugging does not close the handle: it still carries its own error text and has to be
    // closed by its owner.
    standin::Unplug("/dev/hidraw1");
    unsigned char in[9] = {};
    EXPECT_EQ(hid_get_feature_report(dev, in, sizeof(in)), -1);
    EXPECT_EQ(std::wstring(hid_error(dev)), L"Device disconnected");
    hid_close(dev);

    standin::FailInit(1, "no backend");
    EXPECT_EQ(hid_init(), -1);
    EXPECT_EQ(std::wstring(hid_error(nullptr)), L"no backend");
    EXPECT_EQ(hid_init(), 0);
    EXPECT_EQ(standin::ProcessWideOverlaps(), 0);
}

} // namespace
