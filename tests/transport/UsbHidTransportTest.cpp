#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SysfsFixtureTree.h"
#include "hidapi_standin/HidApiStandIn.h"
#include "hidapi_standin/ScriptedResponder.h"
#include "transport/TransportException.h"
#include "transport/UsbHidTransport.h"

namespace {

namespace standin = HidApiStandIn;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using VelCommon::ProtocolType;
using VelCommon::ReaderDefinition;
using VelTransport::TransportException;
using VelTransport::TransportPayload;
using VelTransport::UsbHidTransport;

constexpr uint16_t kVendor = 0x1A2B;
constexpr uint16_t kProduct = 0x3C4D;
constexpr char const* kPath = "/dev/hidraw0";

ReaderDefinition UsbDefinition(char const* serialNumber = "", char const* usbPath = "",
                               ProtocolType type = ProtocolType::FeatureReport)
{
    ReaderDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.DeviceId.VendorId = kVendor;
    definition.DeviceId.ProductId = kProduct;
    // The field is zeroed and its last byte is never written, so it ends with a terminator
    // whatever the length of the text.
    std::strncpy(definition.DeviceId.SerialNumber, serialNumber, sizeof(definition.DeviceId.SerialNumber) - 1);
    std::strncpy(definition.DeviceId.UsbPath, usbPath, sizeof(definition.DeviceId.UsbPath) - 1);
    definition.ProtocolType = type;
    return definition;
}

class UsbHidTransportTest : public ::testing::Test {
protected:
    standin::Scope scope_;
    std::shared_ptr<standin::ScriptedResponder> reader_ = std::make_shared<standin::ScriptedResponder>();

    void AttachReader(std::string const& path = kPath, std::wstring const& serial = L"SN0001")
    {
        standin::AddDevice(standin::Device{path, kVendor, kProduct, serial, L"Reader", std::nullopt, reader_});
    }

    // Runs after the test body, when transports local to the test are already destroyed, so their
    // closing calls are covered by these checks too.
    void TearDown() override
    {
        EXPECT_EQ(standin::InvalidHandleUses(), 0);
        EXPECT_EQ(standin::UnfreedEnumerationCount(), 0);
    }
};

// Every open attempt, whichever hidapi call made it.
std::vector<standin::Call> OpenAttempts()
{
    std::vector<standin::Call> opens;
    // The calls are kept in the order they were recorded, which lets the retry test measure the
    // time between neighbours.
    for (standin::Call const& call : standin::Calls()) {
        if (call.function == "hid_open" || call.function == "hid_open_path") {
            opens.push_back(call);
        }
    }
    return opens;
}

struct RetryCase {
    char const* label;
    uint32_t retryCount;
    int failingOpens;        // scripted failures before the device opens
    bool connects;
    size_t expectedAttempts;
    milliseconds atLeast;    // lower bound of the time init takes
    char const* failure;     // message when it does not connect
};

void PrintTo(RetryCase const& c, std::ostream* os) { *os << c.label; }

class UsbHidTransportRetries : public UsbHidTransportTest, public ::testing::WithParamInterface<RetryCase> {};

// Each row scripts a number of failing opens and then checks the outcome of init, the number of
// attempts and where the pauses fall. Pauses are 500 ms, follow a failed attempt, and are made
// after the last one as well.
TEST_P(UsbHidTransportRetries, AttemptsPausesAndOutcome)
{
    RetryCase const& c = GetParam();
    AttachReader();
    standin::FailOpen(kPath, c.failingOpens, "Device or resource busy");
    UsbHidTransport transport(UsbDefinition());

    // Taken after the transport is built, so the measured time covers init alone.
    auto const start = Clock::now();
    if (c.connects) {
        EXPECT_NO_THROW(transport.init(c.retryCount));
    } else {
        try {
            transport.init(c.retryCount);
            FAIL() << "expected init to fail";
        } catch (TransportException const& e) {
            EXPECT_EQ(e.GetMessage(), c.failure);
            EXPECT_EQ(e.GetFile(), "UsbHidTransport");
            // The line number is compared as a literal, so this expectation is tied to the exact
            // value the exception carries.
            EXPECT_EQ(e.GetLine(), 60);
            EXPECT_EQ(e.GetFunction(), "init");
        }
    }
    auto const end = Clock::now();

    std::vector<standin::Call> const attempts = OpenAttempts();
    ASSERT_EQ(attempts.size(), c.expectedAttempts);
    // Three failed attempts must take at least 3 x 500 = 1500 ms, which holds only if the last
    // failure is followed by a pause as well.
    EXPECT_GE(end - start, c.atLeast);
    // Each stretch is bounded on its own, so the sleeps' overshoot on a loaded
    // machine never adds up: a stretch holds exactly one 500 ms pause or none,
    // and one pause too many would make it at least 500 ms longer.
    // Between two attempts: the failed attempt's pause.
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_GE(attempts[i].at - attempts[i - 1].at, milliseconds(500)) << "before attempt " << i + 1;
        EXPECT_LT(attempts[i].at - attempts[i - 1].at, milliseconds(1000)) << "before attempt " << i + 1;
    }
    // No pause before the first attempt.
    if (!attempts.empty()) {
        EXPECT_LT(attempts.front().at - start, milliseconds(500));
    }
    // After the last attempt: its pause when it failed, none after a success.
    Clock::time_point const last = attempts.empty() ? start : attempts.back().at;
    if (c.connects || attempts.empty()) {
        EXPECT_LT(end - last, milliseconds(500));
    } else {
        EXPECT_LT(end - last, milliseconds(1000));
    }
    // A handle left open after a failed init would show up here.
    EXPECT_EQ(standin::OpenHandleCount(), c.connects ? 1 : 0);
}

// SecondSucceeds traces the loop: one scripted failure, a 500 ms pause, then a successful open, so
// two attempts out of three allowed. In ThreeAllFailing the 100 scripted failures simply outnumber
// the attempts. In the last row -1 becomes 4294967295, which must be treated like zero and not as
// a huge number of attempts.
INSTANTIATE_TEST_SUITE_P(
    Counts, UsbHidTransportRetries,
    ::testing::Values(
        RetryCase{"ZeroFailsAtOnce", 0, 0, false, 0, milliseconds(0), "Unable to connect to the reader after 0 attempts"},
        RetryCase{"ThreeAllFailing", 3, 100, false, 3, milliseconds(1500),
                  "Unable to connect to the reader after 3 attempts"},
        RetryCase{"SecondSucceeds", 3, 1, true, 2, milliseconds(500), ""},
        RetryCase{"FirstSucceeds", 3, 0, true, 1, milliseconds(0), ""},
        // -1 from a host, made unsigned on its way down: no attempt at all.
        RetryCase{"NegativeCountFailsAtOnce", static_cast<uint32_t>(-1), 0, false, 0, milliseconds(0),
                  "Unable to connect to the reader after 0 attempts"}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(UsbHidTransportTest, ReInitClosesTheOldHandleAndNothingLeaks)
{
    AttachReader();
    {
        UsbHidTransport transport(UsbDefinition());
        transport.init(1);
        EXPECT_EQ(standin::OpenHandleCount(), 1);
        transport.init(1);
        EXPECT_EQ(standin::OpenHandleCount(), 1);
        // The one close so far belongs to the first handle. The second is still in use, which is
        // why one handle stays open.
        EXPECT_EQ(standin::CallsOf("hid_close").size(), 1u);

        // A failed re-init leaves the transport closed and not connected.
        standin::FailOpen(kPath, 1, "gone");
        // One scripted failure meets one allowed attempt, so this init cannot recover. The count
        // of zero below shows that the old handle is given up even though no new one replaces it.
        EXPECT_THROW(transport.init(1), TransportException);
        EXPECT_EQ(standin::OpenHandleCount(), 0);
        TransportPayload payload;
        payload.data = {1};
        EXPECT_THROW(transport.transmit(payload), TransportException);

        // After the failed init the same object can connect again.
        transport.init(1);
        EXPECT_EQ(standin::OpenHandleCount(), 1);
    }
    // The inner block has ended, so it is the destructor that must have closed the last handle.
    EXPECT_EQ(standin::OpenHandleCount(), 0);
}

// The payload's reportType decides the hidapi call: 3 goes out as a feature report, 2 as an output
// report through hid_write. In both cases a zero byte is put in front of the data.
TEST_F(UsbHidTransportTest, TransmitPutsReportIdZeroInFrontAndChoosesTheReportKind)
{
    AttachReader();
    UsbHidTransport transport(UsbDefinition());
    transport.init(1);

    TransportPayload feature;
    feature.data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    feature.length = 99; // not used for sending
    feature.reportType = 3;
    transport.transmit(feature);

    TransportPayload output;
    output.data = {0xAA, 0xBB};
    output.reportType = 2;
    transport.transmit(output);

    std::vector<standin::Call> const sends = standin::CallsOf("hid_send_feature_report");
    ASSERT_EQ(sends.size(), 1u);
    // Eight data bytes plus the report ID give nine. The length of 99 set above must not have any
    // influence.
    EXPECT_EQ(sends[0].length, 9u);
    EXPECT_EQ(sends[0].data, (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
    std::vector<standin::Call> const writes = standin::CallsOf("hid_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{0x00, 0xAA, 0xBB}));

    auto const received = reader_->Received();
    ASSERT_EQ(received.size(), 2u);
    // The responder's view confirms the recorded calls: the first report arrived as a feature
    // report, the second as an output report.
    EXPECT_FALSE(received[0].output);
    EXPECT_EQ(received[0].reportId, 0);
    EXPECT_TRUE(received[1].output);
}

TEST_F(UsbHidTransportTest, ReceiveAsksForOneMoreByteAndReturnsExactlyTheLength)
{
    AttachReader();
    UsbHidTransport transport(UsbDefinition());
    transport.init(1);

    // This reply is one byte longer than requested, so the test can see that 0x19 is not passed
    // on.
    reader_->QueueReply({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
    reader_->QueueReply({0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28});
    TransportPayload payload;
    payload.length = 8;
    payload.reportType = 2; // replies are read as feature reports whatever the type
    EXPECT_EQ(transport.receive(payload), (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));

    // hidapi delivering fewer bytes is a failure, never a reply padded with zeros.
    standin::ShortReplies(kPath, 1, 3);
    try {
        transport.receive(payload);
        // Records the failure without leaving the test, so the recorded reads are still checked.
        ADD_FAILURE() << "a short feature report was accepted";
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Short feature report: received 3 of 8 bytes");
        EXPECT_EQ(e.GetLine(), 152);
        EXPECT_EQ(e.GetFunction(), "receive");
    }

    std::vector<standin::Call> const reads = standin::CallsOf("hid_get_feature_report");
    ASSERT_EQ(reads.size(), 2u);
    // Eight bytes are wanted and one more is asked for, because hidapi puts the report ID in front
    // of a feature report.
    EXPECT_EQ(reads[0].length, 9u);
    EXPECT_EQ(reads[0].result, 9);
    // Four bytes came back: the report ID and three of data. The ID is not counted, hence "3 of 8"
    // in the message.
    EXPECT_EQ(reads[1].result, 4);
    EXPECT_EQ(reader_->RequestedReportIds(), (std::vector<uint8_t>{0, 0}));
    EXPECT_TRUE(standin::CallsOf("hid_write").empty());

    // A length of zero is a valid request with an empty result, not a short report.
    TransportPayload empty;
    empty.length = 0;
    EXPECT_TRUE(transport.receive(empty).empty());
}

struct DeviceFailureCase {
    char const* label;
    standin::Operation operation;
    uint8_t reportType;
    char const* message;
};

void PrintTo(DeviceFailureCase const& c, std::ostream* os) { *os << c.label; }

class UsbHidTransportDeviceFailures : public UsbHidTransportTest,
                                      public ::testing::WithParamInterface<DeviceFailureCase> {};

// A failing hidapi call must come out as a std::runtime_error whose text names the operation and
// carries hidapi's message. The table covers both ways of sending and the one way of receiving.
TEST_P(UsbHidTransportDeviceFailures, MinusOneBecomesARuntimeErrorWithHidapisText)
{
    DeviceFailureCase const& c = GetParam();
    AttachReader();
    UsbHidTransport transport(UsbDefinition());
    transport.init(1);
    // Only one call is set to fail, which lets the transmit at the end succeed even when it
    // repeats the same operation.
    standin::FailDeviceCall(kPath, c.operation, 1, "Broken pipe");

    TransportPayload payload;
    payload.data = {1, 2, 3, 4, 5, 6, 7, 8};
    payload.length = 8;
    payload.reportType = c.reportType;
    try {
        if (c.operation == standin::Operation::GetFeatureReport) {
            transport.receive(payload);
        } else {
            transport.transmit(payload);
        }
        FAIL() << "expected a failure";
    } catch (TransportException const&) {
        // Handlers are tried in order. With this one first, a TransportException cannot reach the
        // std::runtime_error handler below, whatever its base class is.
        FAIL() << "device-layer failures are not transport exceptions";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The transport stays usable: the next exchange goes through.
    EXPECT_NO_THROW(transport.transmit(payload));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UsbHidTransportDeviceFailures,
    ::testing::Values(DeviceFailureCase{"Feature", standin::Operation::SendFeatureReport, 3,
                                        "Unable to send feature report. Library message: Broken pipe"},
                      DeviceFailureCase{"Output", standin::Operation::Write, 2,
                                        "Unable to send output report. Library message: Broken pipe"},
                      DeviceFailureCase{"Receive", standin::Operation::GetFeatureReport, 3,
                                        "Unable to receive feature report. Library message: Broken pipe"}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(UsbHidTransportTest, ExchangesBeforeInitAreRefused)
{
    AttachReader();
    UsbHidTransport transport(UsbDefinition());
    // The payload is complete, so the missing connection is the only reason left for a refusal.
    TransportPayload payload;
    payload.data = {1};
    payload.length = 8;
    try {
        transport.transmit(payload);
        FAIL();
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot transmit data. Transport is not connected. Call init() first.");
        EXPECT_EQ(e.GetLine(), 116);
        EXPECT_EQ(e.GetFunction(), "transmit");
    }
    try {
        transport.receive(payload);
        FAIL();
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot receive data. Transport is not connected. Call init() first.");
        EXPECT_EQ(e.GetLine(), 144);
        EXPECT_EQ(e.GetFunction(), "receive");
    }
    // The refusal must come before hidapi is touched: neither a send nor a read may be on record.
    EXPECT_TRUE(standin::CallsOf("hid_send_feature_report").empty());
    EXPECT_TRUE(standin::CallsOf("hid_get_feature_report").empty());
}

TEST_F(UsbHidTransportTest, OnlyUsbProtocolTypesAreAccepted)
{
    for (ProtocolType type : {ProtocolType::Invalid, ProtocolType::SerialBinary, ProtocolType::Dummy,
                              ProtocolType::UnknownProtocol}) {
        try {
            // The constructor itself must throw. A transport for the wrong protocol type never
            // comes to exist, so init needs no such case.
            UsbHidTransport transport(UsbDefinition("", "", type));
            FAIL() << "type " << static_cast<int>(type);
        } catch (TransportException const& e) {
            EXPECT_EQ(e.GetMessage(), "Incompatible protocol type for UsbHidTransport");
            EXPECT_EQ(e.GetFile(), "UsbHidTransport");
            EXPECT_EQ(e.GetLine(), 40);
            EXPECT_EQ(e.GetFunction(), "UsbHidTransport");
        }
    }
    // Together with FeatureReport, which the other tests use by default, this covers both types
    // that the constructor takes.
    EXPECT_NO_THROW(UsbHidTransport(UsbDefinition("", "", ProtocolType::Kly36)));
}

TEST_F(UsbHidTransportTest, TheSerialNumberPicksTheReader)
{
    auto other = std::make_shared<standin::ScriptedResponder>();
    // The wrong reader is attached first, so a transport that ignored the serial number would pick
    // this one and the test would notice.
    standin::AddDevice(standin::Device{"/dev/hidraw1", kVendor, kProduct, L"AAA", L"Reader", std::nullopt, other});
    AttachReader("/dev/hidraw2", L"BBB");

    UsbHidTransport transport(UsbDefinition("BBB"));
    transport.init(1);
    TransportPayload payload;
    payload.data = {7};
    transport.transmit(payload);
    EXPECT_EQ(reader_->Received().size(), 1u);
    EXPECT_TRUE(other->Received().empty());
    // Checked before the second transport opens a device, so the record holds only the open made
    // with the serial number.
    ASSERT_EQ(standin::CallsOf("hid_open").size(), 1u);
    EXPECT_EQ(standin::CallsOf("hid_open")[0].path, "/dev/hidraw2|serial=BBB");

    // Without a serial number the first reader of the model is taken.
    UsbHidTransport any(UsbDefinition());
    // The first transport is still connected to its reader while this one opens the other, so both
    // handles exist side by side.
    any.init(1);
    any.transmit(payload);
    EXPECT_EQ(other->Received().size(), 1u);
}

TEST_F(UsbHidTransportTest, AnUnterminatedSerialNumberIsReadOnlyToTheEndOfItsField)
{
    AttachReader(kPath, std::wstring(256, L'A'));
    // UsbDefinition always leaves a terminator, so the field is overwritten afterwards to get one
    // without.
    ReaderDefinition definition = UsbDefinition();
    // Filled to the last byte with no terminator; the protocol type follows right after it.
    std::memset(definition.DeviceId.SerialNumber, 'A', sizeof(definition.DeviceId.SerialNumber));
    UsbHidTransport transport(definition);
    // The attached reader's serial number is 256 letters long. Reading past the field would add
    // the protocol type's nonzero byte, the text would no longer match, and this open would fail.
    EXPECT_NO_THROW(transport.init(1));
    EXPECT_EQ(standin::OpenHandleCount(), 1);
}

TEST_F(UsbHidTransportTest, AnUnconvertibleSerialNumberNeverOpensAnyReaderOfTheModel)
{
    AttachReader();
    // Not valid text in the C locale: opening without it would take any reader of the model.
    UsbHidTransport transport(UsbDefinition("\xff\xfe"));
    EXPECT_THROW(transport.init(2), TransportException);
    // Both attempts are spent without a single hid_open, so the conversion fails before hidapi is
    // asked for a device.
    EXPECT_TRUE(standin::CallsOf("hid_open").empty());
    EXPECT_EQ(standin::OpenHandleCount(), 0);
}

TEST_F(UsbHidTransportTest, FailedOpensCarryHidapisGlobalErrorIntoTheRetryLoop)
{
    // No reader attached: every attempt fails and the last pause is still made.
    UsbHidTransport transport(UsbDefinition());
    auto const start = Clock::now();
    EXPECT_THROW(transport.init(1), TransportException);
    // Even with a single allowed attempt, the failure is reported only after the 500 ms pause.
    EXPECT_GE(Clock::now() - start, milliseconds(500));
    // The error text was fetched right after the failed open, under the same hold of the lock.
    std::vector<standin::Call> const calls = standin::Calls();
    bool errorFollowsOpen = false;
    // Starts at the second call because each step looks back at the one before it. A single open
    // directly followed by hid_error is enough.
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].function == "hid_error" && calls[i - 1].function == "hid_open") {
            errorFollowsOpen = true;
        }
    }
    EXPECT_TRUE(errorFollowsOpen);
}

// hid_init runs once per process, so its failure is tried in a process of its own.
TEST(UsbHidTransportInitDeathTest, AFailingHidInitIsReportedWithItsText)
{
    // In this style the child starts the test program afresh and runs only this test, so it does
    // not inherit a hidapi that is already initialized.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, and its exit code is what the parent sees. It is 0 only if the
    // first init reported the failure with its text, hid_init was called twice (one failure, one
    // success) and exactly one handle is open after two more inits.
    EXPECT_EXIT(
        {
            standin::Scope scope;
            standin::AddDevice(standin::Device{kPath, kVendor, kProduct, std::nullopt, std::nullopt, std::nullopt,
                                               nullptr});
            standin::FailInit(1, "No backend available");
            UsbHidTransport transport(UsbDefinition());
            bool reported = false;
            try {
                // A failing hid_init comes out as a std::runtime_error with its own text. A
                // TransportException, as thrown when the retries run out, leaves reported at false
                // and so fails the test.
                transport.init(1);
            } catch (TransportException const&) {
            } catch (std::runtime_error const& e) {
                reported = std::string(e.what()) == "Unable to initialize HIDAPI library. No backend available";
            }
            // Once hid_init succeeds it is not called again.
            transport.init(1);
            transport.init(1);
            std::exit(reported && standin::CallsOf("hid_init").size() == 2u && standin::OpenHandleCount() == 1 ? 0
                                                                                                                 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
