#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

namespace {

size_t Count(std::string const& text, std::string const& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

VelTestSupport::ChildResult RunScenario(std::string const& scenario, std::string const& level = "trace")
{
    return VelTestSupport::RunChild(VelTestSupport::TestProgramPath("facade_log_child"), {scenario},
                                    {{"VEL_PROTOCOL_LOG_LEVEL", level}}, ".");
}

TEST(FacadeLogTest, RunnerWritesOneClosingLinePerRunAndTheValueVariantNone)
{
    auto const child = RunScenario("runner");
    ASSERT_EQ(child.exitCode, 0) << child.err;
    EXPECT_NE(child.out.find("Returning result from RunCheckedFacadeFunction, HasException: false, Message: \n"),
              std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("Returning result from RunCheckedFacadeFunction, HasException: true, Message: Unknown "
                             "exception occurred within C++ code. This is not an Orvanta exception. Message: 'boom'"),
              std::string::npos)
        << child.out;
    EXPECT_EQ(Count(child.out, "Returning result from RunCheckedFacadeFunction"), 2u) << child.out;
}

TEST(FacadeLogTest, NothingAtInfoLevel)
{
    auto const child = RunScenario("runner", "info");
    ASSERT_EQ(child.exitCode, 0) << child.err;
    EXPECT_EQ(Count(child.out, "RunCheckedFacadeFunction"), 0u) << child.out;
}

} // namespace
