// The serial port on a pseudo-terminal: a device thread on the master side
// plays the reader, the port opens the slave side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PtyDevice.h"
#include "transport/MacOsComPort.h"
#include "transport/SerialLineSpeed.h"
#include "transport/TransportException.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using VelTestSupport::PtyDevice;
using VelTestSupport::PtyReply;
using VelTestSupport::PtyScriptStep;
using VelTestSupport::ReplyAfter;
using VelTestSupport::ReplyNow;
using VelTestSupport::ReplySplit;
using VelTransport::MacOsComPort;
using VelTransport::TransportException;

VelCommon::SerialPortSettings Settings(std::string const& portName, uint32_t baud = 115200)
{
    VelCommon::SerialPortSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    std::strncpy(settings.PortName, portName.c_str(), sizeof(settings.PortName) - 1);
    settings.BaudRate = static_cast<VelCommon::SerialPortBaudRate>(baud);
    settings.DataBits = VelCommon::SerialPortDataBits::Eight;
    settings.Parity = VelCommon::SerialPortParity::None;
    settings.StopBits = VelCommon::SerialPortStopBits::One;
    settings.FlowControl = VelCommon::SerialPortFlowControl::None;
    settings.ByteSize = 1;
    return settings;
}

// Descriptors of this process open on the path, the rig's own excluded.
std::vector<int> DescriptorsOn(std::string const& path, int except)
{
    std::vector<int> found;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto const target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target.string() != path) {
            continue;
        }
        int const fd = std::stoi(entry.path().filename().string());
        if (fd != except) {
            found.push_back(fd);
        }
    }
    return found;
}

size_t OpenDescriptorCount()
{
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
         ++it) {
        ++count;
    }
    return count;
}

template <typename Call>
void ExpectFailure(Call call, std::string const& message, int line, char const* function)
{
    try {
        call();
        ADD_FAILURE() << "expected: " << message;
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetMessage(), message);
        EXPECT_EQ(e.GetFile(), "MacOsComPort");
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_EQ(e.GetFunction(), function);
    }
}

// A small reader: answers a 5-byte command header with its instruction byte,
// one data byte derived from P1 and the success status.
PtyReply AnswerHeader(Bytes const& frame)
{
    if (frame.size() != 5 || frame[0] != 0xFA) {
        return ReplyNow({0x6E, 0x00});
    }
    return ReplyNow({frame[1], static_cast<uint8_t>(frame[2] + 1), 0x90, 0x00});
}

class PortOnPty : public ::testing::Test {
protected:
    void Configure(uint32_t baud = 115200) { port_.Configure(Settings(device_.SlavePath(), baud), 25); }

    PtyDevice device_{AnswerHeader};
    MacOsComPort port_;
};

TEST_F(PortOnPty, RoundTrip)
{
    Configure();
    port_.Send({0xFA, 0x0C, 0x03, 0x01, 0x00});
    EXPECT_EQ(port_.Receive(), (Bytes{0x0C, 0x04, 0x90, 0x00}));
    port_.Send({0xFA, 0x01, 0x02, 0x00, 0x08});
    EXPECT_EQ(port_.Receive(), (Bytes{0x01, 0x03, 0x90, 0x00}));
    EXPECT_EQ(device_.Frames(), (std::vector<Bytes>{{0xFA, 0x0C, 0x03, 0x01, 0x00}, {0xFA, 0x01, 0x02, 0x00, 0x08}}));
}

TEST_F(PortOnPty, ConfigureDiscardsStaleInput)
{
    device_.Write({0x55, 0x66, 0x77});
    Configure();
    // Nothing was sent, so nothing may be read: the stale bytes are gone.
    EXPECT_TRUE(port_.Receive().empty());
}

TEST_F(PortOnPty, SilenceGivesAnEmptyReplyAfterTheWindow)
{
    device_.SetResponder([](Bytes const&) { return PtyReply{}; });
    Configure();
    port_.Send({0xFA, 0x00, 0x00, 0x00, 0x00});
    auto const start = Clock::now();
    EXPECT_TRUE(port_.Receive().empty());
    auto const elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 100ms);
    EXPECT_LT(elapsed, 2s);
}

TEST_F(PortOnPty, ReplyAlreadyWaitingEndsTheWindowAfterOneQuietPass)
{
    Configure();
    // One read brings the bytes, one 10 ms pause, one read brings nothing: the
    // window closes before its 100 ms budget. A port that waited the budget out
    // would sleep at least 100 ms on every try, so one try below that proves the
    // early end; a few tries keep a loaded machine from failing the test.
    auto fastest = Clock::duration::max();
    for (size_t attempt = 1; attempt <= 5 && fastest >= 100ms; ++attempt) {
        port_.Send({0xFA, 0x0C, 0x03, 0x01, 0x00});
        ASSERT_TRUE(device_.WaitForFramesAnswered(attempt, 5s));
        std::this_thread::sleep_for(20ms);
        auto const start = Clock::now();
        EXPECT_EQ(port_.Receive(), (Bytes{0x0C, 0x04, 0x90, 0x00}));
        auto const elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, 10ms);
        fastest = std::min(fastest, elapsed);
    }
    EXPECT_LT(fastest, 100ms);
}

TEST_F(PortOnPty, BurstSplitByShortGapsArrivesWhole)
{
    Bytes const reply = {0x00, 0x1A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x90, 0x00};
    device_.SetResponder([reply](Bytes const&) { return ReplySplit(reply, 2, 3ms, 2ms); });
    Configure();
    // The 3 ms gaps stay under the 10 ms quiet time only while the device thread
    // keeps its pace; a loaded machine may stall it once, so a few tries are
    // allowed. Whatever a try gets is the front of the reply, never other bytes.
    bool whole = false;
    for (size_t attempt = 1; attempt <= 5 && !whole; ++attempt) {
        port_.Send({0xFA, 0x00, 0x00, 0x00, 0x02});
        Bytes const received = port_.Receive();
        ASSERT_LE(received.size(), reply.size());
        EXPECT_TRUE(std::equal(received.begin(), received.end(), reply.begin())) << "attempt " << attempt;
        whole = received == reply;
        // A cut reply's tail lands before the next send drops it.
        ASSERT_TRUE(device_.WaitForFramesAnswered(attempt, 5s));
    }
    EXPECT_TRUE(whole);
}

TEST_F(PortOnPty, LateReplyDoesNotReachTheNextExchange)
{
    // Far beyond the 100 ms window, so a slow receive still misses it.
    device_.SetScript({PtyScriptStep{{0xFA, 0x0C, 0x03, 0x01, 0x00}, ReplyAfter(600ms, {0x90, 0x00})},
                       PtyScriptStep{{0xFA, 0x0C, 0x06, 0x00, 0x01}, ReplyNow({0x0C, 0x02})}});
    Configure();
    port_.Send({0xFA, 0x0C, 0x03, 0x01, 0x00});
    EXPECT_TRUE(port_.Receive().empty());
    // The late answer is now queued on the line.
    ASSERT_TRUE(device_.WaitForFramesAnswered(1, 5s));
    port_.Send({0xFA, 0x0C, 0x06, 0x00, 0x01});
    EXPECT_EQ(port_.Receive(), (Bytes{0x0C, 0x02}));
    EXPECT_TRUE(device_.ScriptErrors().empty());
    EXPECT_EQ(device_.ScriptStepsLeft(), 0u);
}

TEST_F(PortOnPty, ConfigureAppliesTheLineSettings)
{
    VelCommon::SerialPortSettings settings = Settings(device_.SlavePath(), 19200);
    settings.DataBits = VelCommon::SerialPortDataBits::Seven;
    settings.Parity = VelCommon::SerialPortParity::Even;
    settings.StopBits = VelCommon::SerialPortStopBits::Two;
    settings.FlowControl = VelCommon::SerialPortFlowControl::DtrDsr;
    port_.Configure(settings, 300);

    // A pseudo-terminal always keeps eight bits without parity (the table
    // test covers those flags); the rest shows on the line.
    termios line{};
    ASSERT_EQ(tcgetattr(device_.SlaveDescriptor(), &line), 0);
    EXPECT_NE(line.c_iflag & INPCK, 0u);
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_lflag & ICANON, 0u);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
    EXPECT_EQ(line.c_cc[VMIN], 0);
    EXPECT_EQ(line.c_cc[VTIME], 3);

    port_.SetReceiveTimeout(1000);
    ASSERT_EQ(tcgetattr(device_.SlaveDescriptor(), &line), 0);
    EXPECT_EQ(line.c_cc[VTIME], 10);
    EXPECT_EQ(line.c_cc[VMIN], 0);
}

TEST_F(PortOnPty, EveryRateReadsBackThroughTheKernel)
{
    // Standard rates through their constant, the others (14400 included,
    // which has no constant here) as a custom speed.
    for (uint32_t const rate : {9600u, 14400u, 32400u, 38400u, 115200u, 250000u, 921600u}) {
        SCOPED_TRACE(rate);
        Configure(rate);
        uint32_t actual = 0;
        ASSERT_TRUE(VelTransport::ReadLineSpeed(device_.SlaveDescriptor(), actual));
        EXPECT_EQ(actual, rate);
    }
}

TEST_F(PortOnPty, RefusedSettingLeavesThePortClosed)
{
    Configure();
    VelCommon::SerialPortSettings settings = Settings(device_.SlavePath());
    settings.Parity = VelCommon::SerialPortParity::Mark;
    ExpectFailure([&] { port_.Configure(settings, 25); }, "Unsupported parity value '3'.", 353, "ApplyParity");
    EXPECT_TRUE(DescriptorsOn(device_.SlavePath(), device_.SlaveDescriptor()).empty());
    ExpectFailure([&] { port_.Send({0x01}); },
                  "Cannot send data through unopened serial port. Must Configure() port first.", 130, "Send");
}

TEST_F(PortOnPty, PortIsOpenedCloseOnExec)
{
    Configure();
    std::vector<int> const open = DescriptorsOn(device_.SlavePath(), device_.SlaveDescriptor());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(fcntl(open[0], F_GETFD) & FD_CLOEXEC, 0);
    // Reconfiguring reopens instead of piling up descriptors; Close closes.
    Configure(9600);
    EXPECT_EQ(DescriptorsOn(device_.SlavePath(), device_.SlaveDescriptor()).size(), 1u);
    port_.Close();
    EXPECT_TRUE(DescriptorsOn(device_.SlavePath(), device_.SlaveDescriptor()).empty());
}

TEST_F(PortOnPty, EmptySendWritesNothing)
{
    Configure();
    port_.Send({});
    // Anything the empty send wrote would be the first frame, or the front of
    // the next one: the line shows it without waiting on a clock.
    port_.Send({0xFA, 0x0C, 0x03, 0x01, 0x00});
    ASSERT_TRUE(device_.WaitForFramesAnswered(1, 5s));
    EXPECT_EQ(device_.Frames(), (std::vector<Bytes>{{0xFA, 0x0C, 0x03, 0x01, 0x00}}));
}

TEST_F(PortOnPty, LineThatGoesAwayFailsTheNextSendWithTheSystemMessage)
{
    Configure();
    device_.Hangup();
    try {
        port_.Send({0xFA, 0x00, 0x00, 0x00, 0x00});
        FAIL() << "expected a failure";
    } catch (TransportException const& e) {
        EXPECT_EQ(e.GetFile(), "MacOsComPort");
        EXPECT_EQ(e.GetFunction(), "Send");
        EXPECT_NE(e.GetMessage().find("System message: 'Input/output error'"), std::string::npos) << e.GetMessage();
    }
}

void IgnoreSignal(int) {}

TEST_F(PortOnPty, SignalDuringAReadIsNotAFailure)
{
    // With a 300 ms timeout each read waits in the kernel (VTIME 3); a signal
    // handler installed without SA_RESTART interrupts that wait.
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    device_.SetResponder([](Bytes const&) { return ReplyAfter(150ms, {0x90, 0x00}); });
    port_.Configure(Settings(device_.SlavePath()), 300);
    port_.Send({0xFA, 0x0C, 0x03, 0x01, 0x00});

    pthread_t const reader = pthread_self();
    std::atomic<bool> done{false};
    std::thread signaller([&] {
        for (int i = 0; i < 10 && !done.load(); ++i) {
            std::this_thread::sleep_for(20ms);
            pthread_kill(reader, SIGUSR1);
        }
    });
    Bytes received;
    EXPECT_NO_THROW(received = port_.Receive());
    done = true;
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(received, (Bytes{0x90, 0x00}));
}

TEST(MacOsComPort, UseBeforeConfigureIsRefused)
{
    MacOsComPort port;
    ExpectFailure([&] { port.Send({0x01}); },
                  "Cannot send data through unopened serial port. Must Configure() port first.", 130, "Send");
    ExpectFailure([&] { port.Receive(); },
                  "Cannot receive data through unopened serial port. Must Configure() port first.", 167, "Receive");
    // A closed port only stores the timeout; closing it again is harmless.
    EXPECT_NO_THROW(port.SetReceiveTimeout(50));
    EXPECT_NO_THROW(port.Close());
}

TEST(MacOsComPort, TtyNameOpensTheCalloutDevice)
{
    MacOsComPort port;
    ExpectFailure([&] { port.Configure(Settings("/dev/tty.velmora-absent"), 25); },
                  "Invalid serial port handle received for port name '/dev/tty.velmora-absent' "
                  "('/dev/cu.velmora-absent'). System message: 'No such file or directory'",
                  63, "Configure");
}

TEST(MacOsComPort, DeviceThatIsNotATerminalFailsAsAnOpenError)
{
    size_t const before = OpenDescriptorCount();
    MacOsComPort port;
    ExpectFailure([&] { port.Configure(Settings("/dev/null"), 25); },
                  "Invalid serial port handle received for port name '/dev/null' ('/dev/null'). System message: "
                  "'Inappropriate ioctl for device'",
                  63, "Configure");
    EXPECT_EQ(OpenDescriptorCount(), before);
    ExpectFailure([&] { port.Receive(); },
                  "Cannot receive data through unopened serial port. Must Configure() port first.", 167, "Receive");
}

TEST(MacOsComPort, RefusedNameOpensNothing)
{
    MacOsComPort port;
    ExpectFailure([&] { port.Configure(Settings("COM3"), 25); },
                  "Received serial port name 'COM3' must be a device path such as '/dev/cu.usbmodem1101' or "
                  "'/dev/tty.usbserial-1410'.",
                  259, "PortNameToDevicePath");
    ExpectFailure([&] { port.Configure(Settings(""), 25); }, "Serial port name cannot be empty.", 244,
                  "PortNameToDevicePath");
}

TEST(MacOsComPort, UnterminatedPortNameIsReadOnlyToTheEndOfItsField)
{
    VelCommon::SerialPortSettings settings = Settings("");
    std::string name = "/dev/velmora-absent-";
    name.resize(sizeof(settings.PortName), 'x');
    std::memcpy(settings.PortName, name.data(), sizeof(settings.PortName));
    // The bytes right after the field are not a terminator either.
    settings.ByteSize = 0x41414141;
    MacOsComPort port;
    ExpectFailure([&] { port.Configure(settings, 25); },
                  "Invalid serial port handle received for port name '" + name + "' ('" + name +
                      "'). System message: 'No such file or directory'",
                  63, "Configure");
}

TEST(MacOsComPortMove, MoveHandsOverTheOpenDevice)
{
    PtyDevice device(AnswerHeader);
    MacOsComPort first;
    first.Configure(Settings(device.SlavePath()), 25);
    MacOsComPort second(std::move(first));
    second.Send({0xFA, 0x0C, 0x03, 0x00, 0x00});
    EXPECT_EQ(second.Receive(), (Bytes{0x0C, 0x04, 0x90, 0x00}));
    ExpectFailure([&] { first.Send({0x01}); },
                  "Cannot send data through unopened serial port. Must Configure() port first.", 130, "Send");
}

TEST(MacOsComPortMove, MoveIntoAnOpenPortClosesItsDevice)
{
    PtyDevice kept(AnswerHeader);
    PtyDevice replaced(AnswerHeader);
    MacOsComPort source;
    source.Configure(Settings(kept.SlavePath()), 25);
    MacOsComPort target;
    target.Configure(Settings(replaced.SlavePath()), 25);

    target = std::move(source);
    EXPECT_TRUE(DescriptorsOn(replaced.SlavePath(), replaced.SlaveDescriptor()).empty());
    EXPECT_EQ(DescriptorsOn(kept.SlavePath(), kept.SlaveDescriptor()).size(), 1u);
    target.Send({0xFA, 0x01, 0x00, 0x00, 0x08});
    EXPECT_EQ(target.Receive(), (Bytes{0x01, 0x01, 0x90, 0x00}));
}

TEST(MacOsComPortMove, MoveIntoItselfKeepsThePortOpen)
{
    PtyDevice device(AnswerHeader);
    MacOsComPort port;
    port.Configure(Settings(device.SlavePath()), 25);
    MacOsComPort& same = port;
    port = std::move(same);
    port.Send({0xFA, 0x05, 0x00, 0x00, 0x00});
    EXPECT_EQ(port.Receive(), (Bytes{0x05, 0x01, 0x90, 0x00}));
}

} // namespace
