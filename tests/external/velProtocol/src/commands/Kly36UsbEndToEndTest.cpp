#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimulatedKly36Reader.h"
#include "commands/BeepWithKly36Protocol.h"
#include "commands/GetPartNumberWithKly36Protocol.h"
#include "commands/GetSupportedCardsWithKly36Protocol.h"
#include "commands/ProtocolException.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "transport/TransportException.h"
#include "transport/UsbHidTransport.h"

namespace {

namespace standin = HidApiStandIn;
using Bytes = std::vector<uint8_t>;
using VelTestSupport::SimulatedKly36Reader;

constexpr uint16_t kVendor = 0x2D1C;
constexpr uint16_t kProduct = 0x0036;
constexpr char const* kPath = "/dev/hidraw5";

// A Kly36 reader on USB: the simulated reader answers through the hidapi
// stand-in, behind the library's own USB HID transport.
class Kly36UsbEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::AddDevice(standin::Device{kPath, kVendor, kProduct, L"K36-0001", L"Reader", std::nullopt, reader_});
        VelCommon::ReaderDefinition definition;
        // Zeroing comes first: it gives the fields not set here a known value, and after the
        // assignments it would wipe them.
        std::memset(&definition, 0, sizeof definition);
        definition.DeviceId.VendorId = kVendor;
        definition.DeviceId.ProductId = kProduct;
        definition.ProtocolType = VelCommon::ProtocolType::Kly36;
        transport_ = std::make_unique<VelTransport::UsbHidTransport>(definition);
        transport_->init(1);
    }

    void TearDown() override
    {
        // Destroying the transport has to come before the counts, which are meant to show what is
        // left once it has gone.
        transport_.reset();
        EXPECT_EQ(standin::OpenHandleCount(), 0);
        EXPECT_EQ(standin::InvalidHandleUses(), 0);
    }

    // What went over the wire: report ID 0, then the phrase.
    static Bytes Sent(size_t index) { return standin::CallsOf("hid_send_feature_report").at(index).data; }

    // Declared first, so it is built before the reader and the transport and destroyed after them.
    standin::Scope scope_;
    std::shared_ptr<SimulatedKly36Reader> reader_ = std::make_shared<SimulatedKly36Reader>();
    std::unique_ptr<VelTransport::UsbHidTransport> transport_;
};

// Builds the expected 25-byte report: ID 0, the head, '0' characters as padding and a closing
// carriage return. "BL2" gives 00, 'B', 'L', '2', twenty '0's, 0D. The head may have at most 23
// characters, since index 24 belongs to the carriage return.
Bytes ReportOf(std::string const& head)
{
    Bytes bytes(25, '0');
    bytes[0] = 0x00;
    for (size_t i = 0; i < head.size(); ++i) {
        bytes[1 + i] = static_cast<uint8_t>(head[i]);
    }
    bytes[24] = 0x0D;
    return bytes;
}

TEST_F(Kly36UsbEndToEndTest, LongBeepIsSoundedAndAcknowledged)
{
    VelProtocol::BeepWithKly36Protocol beep(2, VelProtocol::BEEP_DURATION::Long);
    beep.Execute(*transport_);
    EXPECT_NO_THROW(beep.ValidateResponse());

    ASSERT_EQ(reader_->Beeps().size(), 1u);
    EXPECT_EQ(reader_->Beeps()[0].count, 2);
    EXPECT_TRUE(reader_->Beeps()[0].longBeep);
    EXPECT_EQ(Sent(0), ReportOf("BL2"));
    auto const reads = standin::CallsOf("hid_get_feature_report");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].length, 25u); // report ID and the 24-byte reply
    EXPECT_EQ(reads[0].result, 25);
}

TEST_F(Kly36UsbEndToEndTest, PartNumberIsReadWithoutItsPadding)
{
    reader_->SetPartNumber("KLY-36-0042");
    VelProtocol::GetPartNumberWithKly36Protocol partNumber;
    partNumber.Execute(*transport_);
    partNumber.ValidateResponse();

    EXPECT_EQ(partNumber.GetResult(), "KLY-36-0042");
    EXPECT_EQ(Sent(0), ReportOf("QRZ01"));
}

TEST_F(Kly36UsbEndToEndTest, SupportedCardsPageOverUsb)
{
    reader_->SetSupportedCards({0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606});
    VelProtocol::GetSupportedCardsWithKly36Protocol cards;
    cards.Execute(*transport_);
    cards.ValidateResponse();

    EXPECT_EQ(cards.GetResult(), (std::vector<uint16_t>{0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606}));
    EXPECT_EQ(Sent(0), ReportOf("QCT00"));
    EXPECT_EQ(Sent(1), ReportOf("QCT01"));
    // Six card types take two page requests, and the count proves that no third one follows.
    EXPECT_EQ(standin::CallsOf("hid_send_feature_report").size(), 2u);
}

// The transport fills a short read up with zeros, so the reply keeps its 24
// bytes but loses its carriage return: the check refuses it.
TEST_F(Kly36UsbEndToEndTest, ShortReadFailsThePartNumberRead)
{
    standin::ShortReplies(kPath, 1, 10);
    VelProtocol::GetPartNumberWithKly36Protocol partNumber;
    try {
        // The exception is expected from Execute itself, so ValidateResponse is not needed to
        // notice the short read.
        partNumber.Execute(*transport_);
        FAIL() << "expected a TransportException";
    } catch (VelTransport::TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Short feature report: received 10 of 24 bytes");
    }
}

TEST_F(Kly36UsbEndToEndTest, DeviceFailureReachesTheCallerUnchanged)
{
    standin::FailDeviceCall(kPath, standin::Operation::GetFeatureReport, 1, "Broken pipe");
    VelProtocol::BeepWithKly36Protocol beep(1, VelProtocol::BEEP_DURATION::Short);
    try {
        beep.Execute(*transport_);
        FAIL() << "expected std::runtime_error";
    } catch (VelProtocol::ProtocolException const&) {
        // This handler stands before the std::runtime_error one so that a ProtocolException is
        // caught here even if it derives from that type.
        FAIL() << "a device failure must not turn into a protocol failure";
    } catch (std::runtime_error const& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to receive feature report."), std::string::npos) << e.what();
    }
    // The phrase went out and the reader beeped before the read failed.
    EXPECT_EQ(reader_->Beeps().size(), 1u);
    EXPECT_EQ(beep.GetResponsePhraseCount(), 0u);
}

} // namespace
