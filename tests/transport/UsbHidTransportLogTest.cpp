// What the USB and dummy transports write to the log, seen from a child
// process whose logging is configured from its environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ChildProcess.h"

namespace {

using VelTestSupport::RunChild;
using VelTestSupport::TestProgramPath;

// Counts occurrences that do not overlap, because the search goes on behind each hit: "aa" is
// found twice in "aaaa". The part must not be empty, or the search would stay at the same place
// forever.
size_t Count(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The level is set to trace so that messages of the lower levels reach the captured output too.
// The scenario name is the child's only argument and selects what it does.
VelTestSupport::ChildResult RunScenario(char const* scenario)
{
    return RunChild(TestProgramPath("usb_transport_log_child"), {scenario}, {{"VEL_TRANSPORT_LOG_LEVEL", "trace"}},
                    std::filesystem::temp_directory_path().string());
}

TEST(UsbHidTransportLogTest, OnlyTheFirstFailedAttemptIsLogged)
{
    VelTestSupport::ChildResult const result = RunScenario("retry");
    // Checked first because the output of a child that failed says little about logging. Its error
    // output is shown instead.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Count(result.out, "[TRANSPORT] Retrying to connect to the reader. Is it an KLY36? Will retry up to 2 "
                                "times."),
              1u)
        << result.out;
    EXPECT_EQ(Count(result.out, "[TRANSPORT] (Attempt 1) Library error was: Unable to Open device 1a2b:3c4d. Library "
                                "message: Device with requested VID/PID/(SerialNumber) not found"),
              1u)
        << result.out;
    // The opening bracket and the space keep this from also counting the "Attempting to open"
    // lines. Together with the next check it shows two open attempts but only one logged failure.
    EXPECT_EQ(Count(result.out, "(Attempt "), 1u);
    EXPECT_EQ(Count(result.out, "Attempting to open device with VID: 1a2b PID: 3c4d Serial: "), 2u);
}

TEST(UsbHidTransportLogTest, SecretPayloadsAreLoggedByByteCountOnly)
{
    VelTestSupport::ChildResult const result = RunScenario("secret");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string const& out = result.out;
    // The listing writes bytes as lower-case hex with a 0x prefix, so the key bytes are searched
    // for in that form. The check after the loop looks for the first two as raw characters.
    for (char const* keyByte : {"0xde", "0xad", "0xbe", "0xef", "0xca", "0xfe", "0xc0", "0xee"}) {
        EXPECT_EQ(out.find(keyByte), std::string::npos) << keyByte << " in\n" << out;
    }
    EXPECT_EQ(out.find("\xDE\xAD"), std::string::npos);
    // Nine bytes are eight of payload plus the report ID in front. The count stays in the log even
    // when the content is withheld.
    EXPECT_EQ(Count(out, "Transmitted 9 bytes: [withheld]"), 1u) << out;
    EXPECT_EQ(Count(out, "Received 8 bytes: [withheld]"), 1u) << out;
    EXPECT_EQ(Count(out, "Transmission would include 8 bytes: [withheld]"), 1u) << out;
    // Plain payloads are still logged in full.
    EXPECT_EQ(Count(out, "Transmitted 3 bytes: [0x00, 0x01, 0x02]"), 1u) << out;
    // The ASCII line shows a dot for each byte that is not printable: three dots for 0x00, 0x01,
    // 0x02, and two for the payload 0x01, 0x02 below. Exactly one of each also means that the
    // secret payloads got no ASCII line.
    EXPECT_EQ(Count(out, "ASCII => [...]"), 1u) << out;
    EXPECT_EQ(Count(out, "ASCII => [..]"), 1u) << out;
    EXPECT_EQ(Count(out, "Transmission would include 8 bytes: [0x01, 0x02]"), 1u) << out;
}

TEST(UsbHidTransportLogTest, ConnectionAndExchangeLinesCarryTheirLevelsAndTexts)
{
    VelTestSupport::ChildResult const result = RunScenario("plain");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string const& out = result.out;
    // Each line whole, with its level, so a changed word, separator or level shows.
    char const* const lines[] = {
        "[trace] [TRANSPORT] Attempting to open device with VID: 1a2b PID: 3c4d Serial: SN7\n",
        "[debug] [TRANSPORT] Retrying to connect to the reader. Is it an KLY36? Will retry up to 3 times.\n",
        "[warning] [TRANSPORT] (Attempt 1) Library error was: Unable to Open device 1a2b:3c4d. Library message: "
        "Device or resource busy\n",
        "[info] [TRANSPORT] Connected to reader after 1 retries.\n",
        "[trace] [TRANSPORT] Transmitted 9 bytes: [0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08]\n",
        "[trace] [TRANSPORT] ASCII => [.........]\n",
        "[trace] [TRANSPORT] Transmitted 5 bytes: [0x00, 0x41, 0x7a, 0x20, 0x7f]\n",
        "[trace] [TRANSPORT] ASCII => [.Az .]\n",
        "[trace] [TRANSPORT] Receive will attempt to read 8 bytes\n",
        "[trace] [TRANSPORT] Received 8 bytes: [0x41,0x42,0x00,0x7f,0x10,0x20,0x30,0xff]\n",
        "[trace] [TRANSPORT] Transport already connected. Closing and reopening.\n",
        "[info] [TRANSPORT] Connected to reader after 0 retries.\n",
        "[trace] [TRANSPORT] Attempting to open device at USB bus path: 0x01420000\n",
        "[warning] [TRANSPORT] (Attempt 1) Library error was: Unable to resolve USB bus path '0x01420000' to HID "
        "device path\n",
        "[debug] [TRANSPORT] DummyTransport init called with retry count 4\n",
        "[trace] [TRANSPORT] Configuration provided by user: \n",
        "[trace] [TRANSPORT] DeviceId: {VendorId: 0x1A2B, ProductId: 0x3C4D, UsbPath: , SerialNumber: }, "
        "ProtocolType: Dummy, SerialPortSettings: {PortName: /dev/cu.none, BaudRate: Invalid, Parity: None, "
        "FlowControl: None, DataBits: Invalid, StopBits: None}\n",
        "[debug] [TRANSPORT] DummyTransport receive called expecting payload of size 3. Returning empty vector.\n",
        "[debug] [TRANSPORT] DummyTransport destructor called\n",
    };
    for (char const* line : lines) {
        // Each search starts at the top of the output, so neither the order of the lines nor a
        // repeated line is checked. The line break at the end of each text catches anything added
        // after it.
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    }
    // One transport destroyed in the middle, one at the end.
    EXPECT_EQ(Count(out, "[trace] [TRANSPORT] Deconstructing UsbHidTransport\n"), 2u) << out;
}

} // namespace
