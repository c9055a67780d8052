/*
 * Tests logging that is configured through environment variables, mostly by running a small child
 * program and examining its exit code, its two output streams and the files it leaves. Child
 * arguments have the form channel, level and message separated by bars, and the environment of the
 * run decides which of them are written. A separate process per run gives the logger a fresh start
 * with the variables of that test. The fixture supplies a temporary directory and the call that
 * starts the child, and a parameterised fixture built on it covers the level variables. The last
 * test creates a manager directly in the test process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ChildProcess.h"
#include "common/LogManager.h"

namespace fs = std::filesystem;
using VelTestSupport::RunChild;
using VelTestSupport::TestProgramPath;

namespace {

// READER takes its level from VEL_LOG_LEVEL; the other three have a variable with the channel name
// in it, such as VEL_PROTOCOL_LOG_LEVEL.
constexpr char const* kChannels[] = {"TRANSPORT", "PROTOCOL", "COMMON", "READER"};

// A file that is missing or cannot be opened gives an empty string, so the caller's check on the
// content is what fails.
std::string ReadFile(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline at the end of the text does not produce an extra empty entry, while blank lines
// inside it are kept. Tests that count lines rely on this.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each test runs the child in a fresh directory, so the default relative log
// path cannot leak between tests.
class LoggingChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be a writable array, because mkdtemp replaces the X characters in place with the
        // name it created.
        char pattern[] = "/tmp/velmora-log-XXXXXX";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no child is started
        // without a directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    VelTestSupport::ChildResult Run(std::map<std::string, std::string> const& env, std::vector<std::string> const& args)
    {
        return RunChild(TestProgramPath("log_child"), args, env, dir_.string());
    }

    // Logs one line per channel and level, "<CHANNEL>-<level>", and returns
    // which of them reached standard output.
    std::set<std::string> EnabledLines(std::map<std::string, std::string> const& env)
    {
        std::vector<std::string> args;
        for (char const* channel : kChannels) {
            for (int level = 0; level < 6; ++level) {
                // For TRANSPORT at level 0 this builds "TRANSPORT|0|TRANSPORT-0". Four channels
                // and six levels give 24 messages in a single run.
                args.push_back(std::string(channel) + "|" + std::to_string(level) + "|" + channel + "-" +
                               std::to_string(level));
            }
        }
        auto const result = Run(env, args);
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed run is recorded
        // here and the function carries on.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::set<std::string> seen;
        // Matches the channel tag and the message at the end of a line, and captures the message
        // as the second group. Other output of the child is passed over.
        std::regex const marker(R"(\[([A-Z]+)\] ([A-Z]+-[0-5])$)");
        for (auto const& line : Lines(result.out)) {
            std::smatch match;
            if (std::regex_search(line, match, marker)) {
                seen.insert(match[2]);
            }
        }
        return seen;
    }

    fs::path dir_;
};

struct ChannelCase {
    // Also used as the test name, so it must be unique and consist of letters and digits.
    char const* label;
    std::map<std::string, std::string> env;
    std::set<std::string> expected;
};

// Makes GoogleTest print the label for a failed case instead of the contents of the struct.
void PrintTo(ChannelCase const& c, std::ostream* os) { *os << c.label; }

// Both ends are included: Levels("COMMON", 5, 5) holds just "COMMON-5".
std::set<std::string> Levels(char const* channel, int from, int to)
{
    std::set<std::string> names;
    for (int level = from; level <= to; ++level) {
        names.insert(std::string(channel) + "-" + std::to_string(level));
    }
    return names;
}

// LoggingChild already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ChannelLevels : public LoggingChild, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelLevels, EachChannelTakesItsLevelFromItsOwnVariable)
{
    // Comparing whole sets also proves that the channels whose variable is not set stay silent.
    EXPECT_EQ(EnabledLines(GetParam().env), GetParam().expected);
}

// A channel is off unless its variable names a known level. Letter case does not matter, but
// "Warning", a leading blank or an empty value leave the channel off.
INSTANTIATE_TEST_SUITE_P(
    Environment, ChannelLevels,
    ::testing::Values(
        ChannelCase{"NothingSet", {}, {}},
        ChannelCase{"ReaderDebugUpperCase", {{"VEL_LOG_LEVEL", "DEBUG"}}, Levels("READER", 1, 5)},
        ChannelCase{"ProtocolTrace", {{"VEL_PROTOCOL_LOG_LEVEL", "trace"}}, Levels("PROTOCOL", 0, 5)},
        ChannelCase{"TransportMixedCaseError", {{"VEL_TRANSPORT_LOG_LEVEL", "ErRoR"}}, Levels("TRANSPORT", 4, 5)},
        ChannelCase{"CommonCritical", {{"VEL_COMMON_LOG_LEVEL", "critical"}}, Levels("COMMON", 5, 5)},
        ChannelCase{"InfoAndWarn",
                    {{"VEL_LOG_LEVEL", "info"}, {"VEL_TRANSPORT_LOG_LEVEL", "warn"}},
                    [] {
                        // The expected set joins two channels with different thresholds: READER-2
                        // to READER-5 and TRANSPORT-3 to TRANSPORT-5, seven lines together.
                        auto s = Levels("READER", 2, 5);
                        auto t = Levels("TRANSPORT", 3, 5);
                        s.insert(t.begin(), t.end());
                        return s;
                    }()},
        ChannelCase{"WarningIsNotALevelName", {{"VEL_TRANSPORT_LOG_LEVEL", "Warning"}}, {}},
        ChannelCase{"BlanksAreNotRemoved", {{"VEL_LOG_LEVEL", " info"}}, {}},
        ChannelCase{"EmptyValue", {{"VEL_PROTOCOL_LOG_LEVEL", ""}}, {}}),
    [](auto const& info) { return std::string(info.param.label); });

TEST_F(LoggingChild, LineHasTimeLoggerLevelThenChannelAndMessage)
{
    auto const result = Run({{"VEL_LOG_LEVEL", "trace"}}, {"READER|1|hello world"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto const lines = Lines(result.out);
    // Has to be fatal, since lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << result.out;
    std::regex const layout(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[VEL\] \[debug\] \[READER\] hello world$)");
    EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
}

TEST_F(LoggingChild, MessageWithBracesIsWrittenVerbatim)
{
    // If the message were used as a format string, the braces would be replaced or rejected as
    // malformed.
    auto const result = Run({{"VEL_LOG_LEVEL", "info"}}, {"READER|2|value {} and {0} and {:x} and }{"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("[READER] value {} and {0} and {:x} and }{\n"), std::string::npos) << result.out;
}

TEST_F(LoggingChild, LevelsOutsideTheScaleWriteNothing)
{
    // The message at level 5 shows that the channel is open, so the silence of the other two is
    // due to their levels.
    auto const result = Run({{"VEL_LOG_LEVEL", "trace"}}, {"READER|-1|negative", "READER|6|six", "READER|5|five"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("negative"), std::string::npos);
    EXPECT_EQ(result.out.find("six"), std::string::npos);
    EXPECT_NE(result.out.find("five"), std::string::npos);
}

// LogTrace to LogCritical write at levels 0 to 5: with the channel at "warn",
// exactly the last three get through, each under its own level name.
TEST_F(LoggingChild, LevelFunctionsWriteAtTheirOwnLevels)
{
    auto const result = Run({{"VEL_PROTOCOL_LOG_LEVEL", "warn"}},
                            {"PROTOCOL|f0|by trace", "PROTOCOL|f1|by debug", "PROTOCOL|f2|by info",
                             "PROTOCOL|f3|by warn", "PROTOCOL|f4|by error", "PROTOCOL|f5|by critical"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto const lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // The output spells this level "warning", although the variable accepts only "warn".
    EXPECT_NE(lines[0].find("] [VEL] [warning] [PROTOCOL] by warn"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] [VEL] [error] [PROTOCOL] by error"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("] [VEL] [critical] [PROTOCOL] by critical"), std::string::npos) << lines[2];
}

TEST_F(LoggingChild, LevelFunctionsAtTraceWriteEveryLevelInOrder)
{
    auto const result = Run({{"VEL_LOG_LEVEL", "trace"}},
                            {"READER|f0|l0", "READER|f1|l1", "READER|f2|l2", "READER|f3|l3", "READER|f4|l4",
                             "READER|f5|l5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto const lines = Lines(result.out);
    // The index is the numeric level, so entry i belongs to the message "l" followed by i.
    char const* const levelNames[] = {"trace", "debug", "info", "warning", "error", "critical"};
    ASSERT_EQ(lines.size(), 6u) << result.out;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NE(lines[i].find("] [VEL] [" + std::string(levelNames[i]) + "] [READER] l" + std::to_string(i)),
                  std::string::npos)
            << lines[i];
    }
}

TEST_F(LoggingChild, NothingSetCreatesNoFile)
{
    auto const result = Run({{"VEL_LOG_LEVEL", "info"}}, {"READER|2|console only"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("console only"), std::string::npos);
    // Without VEL_LOG_FILE even the default directory must not appear.
    EXPECT_FALSE(fs::exists(dir_ / "logs"));
}

TEST_F(LoggingChild, EmptyLogFileVariableAppendsToDefaultPath)
{
    // It is the presence of VEL_LOG_FILE that turns the file on, not its value.
    std::map<std::string, std::string> const env{{"VEL_LOG_FILE", ""}, {"VEL_LOG_LEVEL", "info"}};
    ASSERT_EQ(Run(env, {"READER|2|first run"}).exitCode, 0);
    auto const second = Run(env, {"READER|2|second run"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("second run"), std::string::npos) << "console keeps logging";
    // The default path is relative, so it ends up below the directory the child ran in. Two lines
    // after two runs show that the second run did not truncate the file.
    auto const lines = Lines(ReadFile(dir_ / "logs" / "vel.log"));
    ASSERT_EQ(lines.size(), 2u);
    // File lines carry the logger name FileLogger, where console lines have VEL.
    EXPECT_NE(lines[0].find("] [FileLogger] [info] [READER] first run"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] [FileLogger] [info] [READER] second run"), std::string::npos) << lines[1];
}

TEST_F(LoggingChild, LogPathNamesTheFile)
{
    fs::path const path = dir_ / "custom.log";
    // The second message lies below "debug" and must be missing from the file too, as the channel
    // level applies to both outputs.
    auto const result =
        Run({{"VEL_LOG_FILE", "1"}, {"VEL_LOG_PATH", path.string()}, {"VEL_PROTOCOL_LOG_LEVEL", "debug"}},
            {"PROTOCOL|1|to both", "PROTOCOL|0|dropped"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("[PROTOCOL] to both"), std::string::npos);
    std::string const file = ReadFile(path);
    EXPECT_NE(file.find("[PROTOCOL] to both"), std::string::npos) << file;
    EXPECT_EQ(file.find("dropped"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "logs"));
}

TEST_F(LoggingChild, LogPathAloneDoesNothing)
{
    fs::path const path = dir_ / "ignored.log";
    auto const result = Run({{"VEL_LOG_PATH", path.string()}, {"VEL_LOG_LEVEL", "info"}}, {"READER|2|console"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("console"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(dir_ / "logs"));
}

TEST_F(LoggingChild, UnwritableLogPathDoesNotStopTheProgram)
{
    // A regular file where a directory is needed: the log file cannot be created.
    std::ofstream(dir_ / "blocker") << "x";
    // The parent of this path is a regular file, so creating it fails even for a user with full
    // permissions.
    fs::path const path = dir_ / "blocker" / "vel.log";
    auto const result = Run({{"VEL_LOG_FILE", ""}, {"VEL_LOG_PATH", path.string()}, {"VEL_LOG_LEVEL", "info"}},
                            {"READER|2|still logging", "READER|3|and again"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("still logging"), std::string::npos);
    EXPECT_NE(result.out.find("and again"), std::string::npos);
    // Reported once, not per line.
    auto const reports = Lines(result.err);
    // Two messages were logged but standard error holds a single line, so the failure is not
    // repeated for each message.
    ASSERT_EQ(reports.size(), 1u) << result.err;
    EXPECT_NE(reports[0].find("log file"), std::string::npos);
}

TEST(LogManagerTest, LevelTestRefusesLevelsOutsideTheScale)
{
    ::setenv("VEL_COMMON_LOG_LEVEL", "TRACE", 1);
    // The level is read during construction: the variable is removed right afterwards and the
    // checks below still see it. Removing it also keeps it from affecting later tests in this
    // process.
    LogManager const manager(false, false);
    ::unsetenv("VEL_COMMON_LOG_LEVEL");
    EXPECT_TRUE(manager.IsLevelEnabled("COMMON", 0));
    EXPECT_TRUE(manager.IsLevelEnabled("COMMON", 5));
    EXPECT_FALSE(manager.IsLevelEnabled("COMMON", -1));
    EXPECT_FALSE(manager.IsLevelEnabled("COMMON", 6));
    // Expects VEL_LOG_LEVEL to be unset in the environment of the test program.
    EXPECT_FALSE(manager.IsLevelEnabled("READER", 5));
    // Channel names are case-sensitive, unlike the level names in the variables.
    EXPECT_FALSE(manager.IsLevelEnabled("common", 5));
}

} // namespace
