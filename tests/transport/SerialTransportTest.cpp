/*
 * Checks SerialTransport over a fake port that logs its calls, over a pseudo-terminal with a
 * simulated reader behind it, and in a child process whose trace output is searched. Failures are
 * caught as exception pointers and compared by message, file, line and function, so the reported
 * line numbers are part of what is pinned. One table of settings drives both direct validation and
 * the factory, which must agree on every row. In each setup init has to come before transmit and
 * receive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PtyDevice.h"
#include "SerialDefinition.h"
#include "transport/MacOsComPort.h"
#include "transport/SerialTransport.h"
#include "transport/TransportException.h"
#include "transport/TransportFactory.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VelTestSupport::PtyDevice;
using VelTestSupport::PtyReply;
using VelTestSupport::PtyScriptStep;
using VelTestSupport::ReplyNow;
using VelTestSupport::SerialDefinition;
using VelTransport::SerialTransport;
using VelTransport::TransportException;
using VelTransport::TransportPayload;

// The file, line and function are the origin stored in the exception, not the place of the test
// that calls this helper.
void ExpectTransportError(std::exception_ptr error, std::string const& message, char const* file, int line,
                          char const* function)
{
    // Has to come before the rethrow, since rethrowing a null exception_ptr is undefined. A
    // failure leaves only this helper; the calling test goes on.
    ASSERT_TRUE(error) << "expected: " << message;
    try {
        std::rethrow_exception(error);
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), message);
        EXPECT_EQ(e.GetFile(), file);
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_EQ(e.GetFunction(), function);
    } catch (...) {
        ADD_FAILURE() << "not a TransportException";
    }
}

// Turns a throw into a value, with null meaning that the call finished. It catches every type, so
// that ExpectTransportError can report a wrong one as a test failure instead of letting it escape.
template <typename Call>
std::exception_ptr Failure(Call call)
{
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// What a fake port was asked to do; outlives the port, which the transport deletes.
struct PortLog {
    // Method names in call order. Comparing the whole list also catches extra calls, not just
    // missing ones.
    std::vector<std::string> calls;
    VelCommon::SerialPortSettings configured{};
    // The value -1 means never set and cannot be confused with the delays the tests expect: 25, 40
    // and 60.
    int configuredTimeout = -1;
    int receiveTimeout = -1;
    std::vector<Bytes> sent;
    bool deleted = false;
};

// Writes each call to the shared log and answers with a fixed reply. Receive does not use the
// reply up, so every call returns the same bytes.
class FakePort : public VelTransport::SerialPortWrapper {
public:
    FakePort(std::shared_ptr<PortLog> log, Bytes reply, bool failConfigure = false)
        : log_(std::move(log))
        , reply_(std::move(reply))
        , failConfigure_(failConfigure)
    {
    }
    ~FakePort() override { log_->deleted = true; }

    void Configure(VelCommon::SerialPortSettings const& settings, int timeoutMs) override
    {
        // Logged before the possible throw, so a refused Configure still shows up as an attempt.
        log_->calls.push_back("Configure");
        log_->configured = settings;
        log_->configuredTimeout = timeoutMs;
        if (failConfigure_) {
            throw TransportException("port refused", "FakePort", 1, "Configure");
        }
    }
    void SetReceiveTimeout(int milliseconds) override
    {
        log_->calls.push_back("SetReceiveTimeout");
        log_->receiveTimeout = milliseconds;
    }
    void Send(Bytes const& bytes) override
    {
        log_->calls.push_back("Send");
        log_->sent.push_back(bytes);
    }
    void Close() override { log_->calls.push_back("Close"); }
    Bytes Receive() override
    {
        log_->calls.push_back("Receive");
        return reply_;
    }

private:
    std::shared_ptr<PortLog> log_;
    Bytes reply_;
    bool failConfigure_;
};

// gtest builds a new fixture for each test, so the log starts empty. Make hands the fake over to
// the transport, which leaves log_ as the test's only view of the port.
class SerialTransportOverFakePort : public ::testing::Test {
protected:
    std::unique_ptr<SerialTransport> Make(Bytes reply = {}, bool failConfigure = false)
    {
        return std::make_unique<SerialTransport>(SerialDefinition("/dev/cu.fake"),
                                                 std::make_unique<FakePort>(log_, std::move(reply), failConfigure));
    }
    std::shared_ptr<PortLog> log_ = std::make_shared<PortLog>();
};

TEST_F(SerialTransportOverFakePort, UseBeforeInitIsRefusedWithoutTouchingThePort)
{
    auto transport = Make();
    TransportPayload payload{{0x01, 0x02}, 2, 3, false};
    ExpectTransportError(Failure([&] { transport->transmit(payload); }), "Serial port not connected. Run init() first.",
                         "SerialTransport", 62, "transmit");
    // The two messages differ: receive puts [SerialTransport] in front, transmit does not.
    ExpectTransportError(Failure([&] { transport->receive(payload); }),
                         "[SerialTransport] Serial port not connected. Run init() first.", "SerialTransport", 44,
                         "receive");
    // An empty log shows that the connection check runs before any call to the port.
    EXPECT_TRUE(log_->calls.empty());
}

TEST_F(SerialTransportOverFakePort, InitConfiguresOnceWithTheSettingsAndTheReceiveDelay)
{
    auto transport = Make({0x90, 0x00});
    // The argument is a retry count that serial ports ignore, so 7 still gives a single Configure.
    transport->init(7);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Configure"}));
    EXPECT_STREQ(log_->configured.PortName, "/dev/cu.fake");
    EXPECT_EQ(log_->configured.BaudRate, VelCommon::SerialPortBaudRate::Baud115200);
    // 25 ms is the receive delay in effect when setReceiveDelay has not been called.
    EXPECT_EQ(log_->configuredTimeout, 25);

    TransportPayload request{{0xFA, 0x0C, 0x03, 0x01, 0x00}, 5, 3, false};
    transport->transmit(request);
    EXPECT_EQ(log_->sent, (std::vector<Bytes>{{0xFA, 0x0C, 0x03, 0x01, 0x00}}));
    // The requested length is not a limit: a reply is what the port collected.
    TransportPayload reply{{}, 1, 3, false};
    EXPECT_EQ(transport->receive(reply), (Bytes{0x90, 0x00}));

    // A second init reopens.
    transport->init(0);
    // The second init configures the same port again, with no Close in between.
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Configure", "Send", "Receive", "Configure"}));
}

TEST_F(SerialTransportOverFakePort, FailedInitLeavesTheTransportNotConnected)
{
    auto transport = Make({}, true);
    // The port's own exception reaches the caller unchanged, still naming FakePort as its origin.
    ExpectTransportError(Failure([&] { transport->init(1); }), "port refused", "FakePort", 1, "Configure");
    TransportPayload payload{{0x01}, 1, 3, false};
    ExpectTransportError(Failure([&] { transport->transmit(payload); }), "Serial port not connected. Run init() first.",
                         "SerialTransport", 62, "transmit");
    // Runs the destructor now, so that the log can be inspected afterwards; the test's own shared
    // pointer keeps it alive.
    transport.reset();
    // Never connected: deleted without a Close.
    EXPECT_TRUE(log_->deleted);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Configure"}));
}

TEST_F(SerialTransportOverFakePort, DestructorClosesAConnectedPortAndDeletesIt)
{
    auto transport = Make();
    transport->init(1);
    transport.reset();
    // Close is expected only because init succeeded; after a failed init the port is deleted
    // without it.
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Configure", "Close"}));
    EXPECT_TRUE(log_->deleted);
}

TEST_F(SerialTransportOverFakePort, ReceiveDelayReachesThePortOnlyWhileConnected)
{
    auto transport = Make();
    // Before init the delay is only remembered, and init then passes it to Configure. Once
    // connected, a new delay goes straight to SetReceiveTimeout without configuring again.
    transport->setReceiveDelay(40);
    EXPECT_TRUE(log_->calls.empty());
    transport->init(1);
    EXPECT_EQ(log_->configuredTimeout, 40);
    transport->setReceiveDelay(60);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"Configure", "SetReceiveTimeout"}));
    EXPECT_EQ(log_->receiveTimeout, 60);
}

TEST(SerialTransportOnPty, ExchangesFramesWithAScriptedReader)
{
    // Each step pairs the bytes the device expects with its reply, in the order the test sends
    // them.
    PtyDevice device({PtyScriptStep{{0xFA, 0x09, 0x01, 0x00, 0x01}, ReplyNow({0x09, 0x01, 0x02, 0x90, 0x00})},
                      PtyScriptStep{{0xFA, 0x0C, 0x03, 0x01, 0x00}, ReplyNow({0x90, 0x00})}});
    // With nullptr in place of a port, the transport opens the path in the definition itself, here
    // the slave side of the pseudo-terminal.
    SerialTransport transport(SerialDefinition(device.SlavePath()), nullptr);
    transport.init(3);
    TransportPayload readActive{{0xFA, 0x09, 0x01, 0x00, 0x01}, 5, 3, false};
    transport.transmit(readActive);
    EXPECT_EQ(transport.receive(readActive), (Bytes{0x09, 0x01, 0x02, 0x90, 0x00}));
    TransportPayload beep{{0xFA, 0x0C, 0x03, 0x01, 0x00}, 5, 3, false};
    transport.transmit(beep);
    EXPECT_EQ(transport.receive(beep), (Bytes{0x90, 0x00}));
    EXPECT_TRUE(device.ScriptErrors().empty());
    // Needed beside the error check: a step that was never reached leaves no error, but it does
    // leave a step over.
    EXPECT_EQ(device.ScriptStepsLeft(), 0u);
}

// The validation order of serial settings, on the transport and through the
// factory, which must hand out no transport for settings it refuses.
struct ValidationCase {
    // Becomes the end of the test name, so it must be unique and use only letters, digits and
    // underscores.
    char const* label;
    // Plain integers, so that a row can hold values the enums do not name; DefinitionOf casts
    // them.
    uint32_t baudRate;
    uint8_t dataBits;
    char const* portName;
    int32_t byteSize;
    char const* message; // nullptr: accepted
    int line;
};

// gtest finds this by argument-dependent lookup and prints the label; otherwise it would dump the
// struct's raw bytes.
void PrintTo(ValidationCase const& c, std::ostream* os)
{
    *os << c.label;
}

// The checks run in the order baud rate, data bits, port name, byte size, and the first bad one
// wins. DataBitsBeforePortName has data bits 0, an empty name and byte size 0, yet reports only
// data bits, at 102. Values that are merely unusual, such as 9 data bits or COM3, pass.
ValidationCase const kValidationCases[] = {
    {"Valid", 115200, 4, "/dev/cu.usbmodem1101", 8, nullptr, 0},
    {"UnlistedRateAccepted", 38400, 4, "/dev/cu.usbmodem1101", 8, nullptr, 0},
    {"BadValuesLeftToThePort", 9600, 9, "COM3", 1, nullptr, 0},
    {"BaudRateZero", 0, 4, "/dev/cu.x", 8, "Invalid baud rate specified for SerialTransport", 98},
    {"BaudRateBeforeEverythingElse", 0, 0, "", -1, "Invalid baud rate specified for SerialTransport", 98},
    {"BaudRateBeforePortName", 0, 4, "", 8, "Invalid baud rate specified for SerialTransport", 98},
    {"DataBitsZero", 9600, 0, "/dev/cu.x", 8, "Invalid data bits specified for SerialTransport", 102},
    {"DataBitsBeforePortName", 9600, 0, "", 0, "Invalid data bits specified for SerialTransport", 102},
    {"PortNameEmpty", 9600, 4, "", 8, "Port name cannot be empty for SerialTransport", 106},
    {"PortNameBeforeByteSize", 9600, 4, "", -1, "Port name cannot be empty for SerialTransport", 106},
    {"ByteSizeZero", 9600, 4, "/dev/cu.x", 0, "Byte size must be greater than 0 for SerialTransport", 110},
    {"ByteSizeNegative", 9600, 4, "/dev/cu.x", -1, "Byte size must be greater than 0 for SerialTransport", 110},
};

VelCommon::ReaderDefinition DefinitionOf(ValidationCase const& c)
{
    VelCommon::ReaderDefinition definition = SerialDefinition(c.portName);
    definition.SerialPortSettings.BaudRate = static_cast<VelCommon::SerialPortBaudRate>(c.baudRate);
    definition.SerialPortSettings.DataBits = static_cast<VelCommon::SerialPortDataBits>(c.dataBits);
    definition.SerialPortSettings.ByteSize = c.byteSize;
    return definition;
}

class SerialSettingsValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(SerialSettingsValidation, RefusesTheFirstBadSetting)
{
    ValidationCase const& c = GetParam();
    // Validation needs neither init nor a port, so no device has to exist for the names in the
    // table.
    SerialTransport transport(DefinitionOf(c), nullptr);
    std::exception_ptr const error = Failure([&] { transport.validatePortSettings(); });
    if (c.message == nullptr) {
        EXPECT_FALSE(error);
        return;
    }
    ExpectTransportError(error, c.message, "SerialTransport", c.line, "validatePortSettings");
}

TEST_P(SerialSettingsValidation, FactoryMakesASerialTransportOnlyForUsableSettings)
{
    ValidationCase const& c = GetParam();
    VelCommon::ReaderDefinition const definition = DefinitionOf(c);
    // Declared outside the lambda so it can be examined after a throw: if creation fails, the
    // assignment never happens and the pointer stays null.
    std::unique_ptr<VelTransport::Transport> transport;
    std::exception_ptr const error =
        Failure([&] { transport = VelTransport::TransportFactory::CreateTransport(definition); });
    if (c.message != nullptr) {
        EXPECT_EQ(transport, nullptr);
        ExpectTransportError(error, c.message, "SerialTransport", c.line, "validatePortSettings");
        return;
    }
    ASSERT_FALSE(error);
    ASSERT_NE(dynamic_cast<SerialTransport*>(transport.get()), nullptr);
    VelCommon::ReaderDefinition const copy = transport->GetReaderDefinition();
    // A byte comparison covers the whole definition, including the unused ends of its char arrays,
    // so the transport has to keep it unaltered.
    EXPECT_EQ(std::memcmp(&copy, &definition, sizeof(definition)), 0);
    // Made, not connected: nothing is opened until init.
    TransportPayload payload{{0x01}, 1, 3, false};
    ExpectTransportError(Failure([&] { transport->transmit(payload); }), "Serial port not connected. Run init() first.",
                         "SerialTransport", 62, "transmit");
}

// The generator puts the label in the test name, as in
// Settings/SerialSettingsValidation.RefusesTheFirstBadSetting/BaudRateZero, so a failing row can
// be run alone.
INSTANTIATE_TEST_SUITE_P(Settings, SerialSettingsValidation, ::testing::ValuesIn(kValidationCases),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(SerialTransportFactory, MadeTransportTalksToTheReader)
{
    // The reply starts with the second byte of the frame, so 0x0D coming back proves that this
    // request reached the device. The frame must have at least two bytes.
    PtyDevice device([](Bytes const& frame) { return ReplyNow({frame[1], 0x90, 0x00}); });
    auto transport = VelTransport::TransportFactory::CreateTransport(SerialDefinition(device.SlavePath()));
    transport->init(0);
    TransportPayload payload{{0xFA, 0x0D, 0x81, 0x00, 0x04}, 5, 3, false};
    transport->transmit(payload);
    EXPECT_EQ(transport->receive(payload), (Bytes{0x0D, 0x90, 0x00}));
}

// The log lines come from a child whose TRANSPORT channel is at trace level.
TEST(SerialTransportLog, TracesExchangesAndWithholdsSecretBytes)
{
    // A separate process gets its own environment, so the trace level applies there and the output
    // can be captured whole.
    VelTestSupport::ChildResult const result =
        VelTestSupport::RunChild(VelTestSupport::TestProgramPath("serial_log_child"), {},
                                 {{"VEL_TRANSPORT_LOG_LEVEL", "trace"}}, ".");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string const& out = result.out;
    auto const has = [&out](std::string const& text) { return out.find(text) != std::string::npos; };

    EXPECT_TRUE(has("[TRANSPORT] Retry count 3 specified for SerialTransport init, but it is ignored for serial "
                    "ports.\n"))
        << out;
    // A regular expression, because the number of the pseudo-terminal changes from run to run.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\[TRANSPORT\] \[SerialTransport\] Serial port initialized )"
                                                  R"(\(Port=/dev/pts/[0-9]+, Baud=57600, ReceiveDelayMs=25\)\.\n)")))
        << out;
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Transmitted 5 bytes: 0xfa,0x0c,0x03,0x01,0x00\n")) << out;
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Received 3 bytes: 0x0c,0x90,0x00\n")) << out;
    // An empty transmit is still logged, with a count of 0 and nothing after the colon and space.
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Transmitted 0 bytes: \n")) << out;
    // Key material: the counts only.
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Transmitted 6 bytes: [withheld]\n")) << out;
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Received 4 bytes: [withheld]\n")) << out;
    // None of these values occurs in the frames logged openly above, so those lines cannot cause a
    // match. The search covers the child's whole standard output, not just the withheld lines.
    for (char const* secret : {"0xde", "0xad", "0xbe", "0xef", "0x5e", "0xc7"}) {
        EXPECT_FALSE(has(secret)) << secret << " in\n" << out;
    }
    EXPECT_TRUE(has("[TRANSPORT] [SerialTransport] Receive delay updated to 40 ms on live connection.\n")) << out;
    EXPECT_TRUE(has("[TRANSPORT] Deconstructing SerialTransport\n")) << out;
    // Every line of the serial transport is a trace line.
    EXPECT_FALSE(std::regex_search(out, std::regex(R"(\[(debug|info|warning)\] \[TRANSPORT\])"))) << out;
}

} // namespace
