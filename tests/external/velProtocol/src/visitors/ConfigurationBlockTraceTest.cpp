// The trace line each block write logs before its checks, seen from a child
// program because the channel levels are read when the library loads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ConfigurationVisitorSamples.h"

namespace {

using namespace ConfigurationVisitorSamples;

std::string TraceText(int number, std::string const& blockText)
{
    return "[trace] [PROTOCOL] SetConfigurationBlock" + std::to_string(number) + "Visitor::ValidateArguments() \n " +
           blockText;
}

VelTestSupport::ChildResult RunWithLevel(std::string const& level)
{
    return VelTestSupport::RunChild(VelTestSupport::TestProgramPath("configuration_block_trace_child"), {},
                                    {{"VEL_PROTOCOL_LOG_LEVEL", level}}, ".");
}

TEST(ConfigurationBlockTrace, EachBlockIsLoggedWholeBeforeItsChecksInWriteOrder)
{
    auto const result = RunWithLevel("TRACE");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    VelProtocol::ReaderConfigurationBlock1 refused = Block1();
    refused.FacDigitCount = 27;
    std::vector<std::string> const expected{TraceText(1, Block1().ToString(std::string())),
        TraceText(2, Block2().ToString(std::string())), TraceText(3, Block3().ToString(std::string())),
        TraceText(4, Block4().ToString(std::string())), TraceText(5, Block5().ToString(std::string())),
        // The refused block is logged too: the line comes before the check.
        TraceText(1, refused.ToString(std::string()))};
    size_t from = 0;
    for (std::string const& text : expected) {
        size_t const at = result.out.find(text, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order:\n" << text << "\nin:\n" << result.out;
        from = at + text.size();
    }
    // The whole block, not a summary: its last field is in the line.
    EXPECT_NE(Block1().ToString(std::string()).find("Disable Keystroking: 1"), std::string::npos);
}

TEST(ConfigurationBlockTrace, NothingIsLoggedAboveTraceLevel)
{
    for (std::string level : {"debug", "info", ""}) {
        SCOPED_TRACE(level);
        auto const result = RunWithLevel(level);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.find("ValidateArguments()"), std::string::npos) << result.out;
    }
}

} // namespace
