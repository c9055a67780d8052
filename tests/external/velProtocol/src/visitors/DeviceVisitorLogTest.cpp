// The warnings of the SerialBinary card reads, checked in a child program
// because the channel levels are read when the library loads.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

std::string const kBitCountWarning = "[warning] [PROTOCOL] GetCardBitCount with SerialBinaryProtocol discards card "
                                     "data. Use GetCardReadPayload for efficiency.";
std::string const kDataWarning = "[warning] [PROTOCOL] GetCardData with SerialBinaryProtocol discards bit count. Use "
                                 "GetCardReadPayload for efficiency.";

struct LogCase {
    std::string name;
    std::string run;
    std::string level;
    std::vector<std::string> lines;
    // Standard error of the child: one "failed: ..." line per refused visitor.
    std::string err;
};

void PrintTo(LogCase const& c, std::ostream* os) { *os << c.name; }

// The PROTOCOL lines of the child's output, past the time stamp and the logger's name.
std::vector<std::string> ProtocolLines(std::string const& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        size_t const name = line.find("[VEL] ");
        if (name != std::string::npos && line.find("Deconstructing") == std::string::npos) {
            lines.push_back(line.substr(name + 6));
        }
    }
    return lines;
}

class CardReadWarnings : public testing::TestWithParam<LogCase> {};

TEST_P(CardReadWarnings, AreWrittenOncePerSerialBinaryReadEvenWhenValidationFails)
{
    LogCase const& c = GetParam();
    std::map<std::string, std::string> environment;
    if (!c.level.empty()) {
        environment["VEL_PROTOCOL_LOG_LEVEL"] = c.level;
    }
    auto const result = VelTestSupport::RunChild(VelTestSupport::TestProgramPath("device_visitor_log_child"), {c.run},
                                                 environment, ".");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ProtocolLines(result.out), c.lines);
    EXPECT_EQ(result.err, c.err);
}

std::string const kGoodErr = "frames: 3\n";
std::string const kBadErr = "failed: Size parameter must be between 0x01 and 0x02\n"
                            "failed: Size parameter must be between 0x01 and 0x02\n"
                            "failed: Size parameter must be between 0x01 and 0x02\n"
                            "frames: 0\n";

INSTANTIATE_TEST_SUITE_P(Runs, CardReadWarnings,
    testing::Values(
        // The combined read writes no warning: two lines for three reads.
        LogCase{"SerialWarn", "serial-good", "warn", {kBitCountWarning, kDataWarning}, kGoodErr},
        LogCase{"SerialTrace", "serial-good", "trace", {kBitCountWarning, kDataWarning}, kGoodErr},
        // Written before the size is checked; nothing reaches the reader.
        LogCase{"SerialBadSizeWarn", "serial-bad", "warn", {kBitCountWarning, kDataWarning}, kBadErr},
        LogCase{"SerialError", "serial-good", "error", {}, kGoodErr},
        LogCase{"SerialUnset", "serial-good", "", {}, kGoodErr},
        LogCase{"FeatureReportWarn", "feature", "warn", {}, ""}),
    [](testing::TestParamInfo<LogCase> const& info) { return info.param.name; });

} // namespace
