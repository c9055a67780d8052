#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OrvantaException.h"
#include "common/EnvironmentVariables.h"

namespace {

// Each case sets (or unsets) one variable of its own for the length of the
// test, so the cases cannot see each other's values.
class EnvironmentVariablesTest : public ::testing::Test {
protected:
    static constexpr char const* kName = "VELMORA_ENVIRONMENT_TEST_VARIABLE";

    void SetUp() override { ::unsetenv(kName); }
    void TearDown() override { ::unsetenv(kName); }
};

TEST_F(EnvironmentVariablesTest, UnsetVariableThrowsWithoutNamingIt)
{
    EXPECT_FALSE(IsEnvironmentVariableSet(kName));
    try {
        GetEnvironmentVariable(kName);
        FAIL() << "an unset variable must throw";
    } catch (OrvantaException const& e) {
        EXPECT_EQ(e.GetMessage(), "Environment variable not set");
        EXPECT_EQ(e.GetFile(), "EnvironmentVariables");
        EXPECT_EQ(e.GetLine(), 16);
        EXPECT_EQ(e.GetFunction(), "GetEnvironmentVariable");
        EXPECT_EQ(e.GetExceptionType(), "OrvantaException");
    }
}

TEST_F(EnvironmentVariablesTest, SetVariableIsReturnedVerbatimEvenWhenEmpty)
{
    for (char const* value : {"", " Debug ", "logs/vel.log", "a=b"}) {
        ASSERT_EQ(::setenv(kName, value, 1), 0);
        EXPECT_TRUE(IsEnvironmentVariableSet(kName)) << '"' << value << '"';
        EXPECT_EQ(GetEnvironmentVariable(kName), value);
    }
}

} // namespace
