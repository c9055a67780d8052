/*
 * Checks the facade's trace output by running the program facade_log_child in its own process and
 * searching what it prints. RunScenario passes the scenario name as the argument and the log level
 * through the environment, so each test gets a fresh process with its own level. Scenarios with
 * several steps print "-- name" markers, and Section cuts the output at these so that a line can
 * be tied to the step that wrote it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

namespace {

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa".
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
    // The needle ends in a newline right after "Message: ", which proves that the message of a
    // successful run is empty.
    EXPECT_NE(child.out.find("Returning result from RunCheckedFacadeFunction, HasException: false, Message: \n"),
              std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("Returning result from RunCheckedFacadeFunction, HasException: true, Message: Unknown "
                             "exception occurred within C++ code. This is not an Orvanta exception. Message: 'boom'"),
              std::string::npos)
        << child.out;
    // One success and one failure make two lines; a closing line from the value variant would
    // raise the count.
    EXPECT_EQ(Count(child.out, "Returning result from RunCheckedFacadeFunction"), 2u) << child.out;
}

TEST(FacadeLogTest, NothingAtInfoLevel)
{
    auto const child = RunScenario("runner", "info");
    ASSERT_EQ(child.exitCode, 0) << child.err;
    // Searches for the bare function name, so any line that mentions the runner would fail the
    // test, not just the closing one.
    EXPECT_EQ(Count(child.out, "RunCheckedFacadeFunction"), 0u) << child.out;
}

} // namespace

namespace {

/// The output between two "-- name" markers of the child.
std::string Section(std::string const& out, std::string const& name)
{
    // The trailing newline makes the whole name match, so "sam" cannot find a marker that merely
    // begins with it.
    std::string const marker = "-- " + name + "\n";
    size_t const start = out.find(marker);
    if (start == std::string::npos) {
        return "";
    }
    // For "-- a\nx\n-- b\n" the marker is 5 long and the next one is found at 6, so the result is
    // the single character "x". The last section runs to the end of the output.
    size_t const end = out.find("\n-- ", start + marker.size());
    return out.substr(start + marker.size(), end == std::string::npos ? std::string::npos : end - start - marker.size());
}

TEST(FacadeLogTest, CreationOperationsAndClassLevelLines)
{
    auto const child = RunScenario("operations");
    ASSERT_EQ(child.exitCode, 0) << child.err << child.out;

    std::string const create = Section(child.out, "create");
    EXPECT_NE(create.find("Protocol Instance Created: 0x"), std::string::npos) << create;
    // The leading newline requires this text to begin a line that is not the section's first.
    EXPECT_NE(create.find("\nTransport Instance Created: 0x"), std::string::npos) << create;

    std::string const sam = Section(child.out, "sam");
    EXPECT_NE(sam.find("Facade: GetHideSeSamFirmwareVersion"), std::string::npos) << sam;
    EXPECT_EQ(Count(sam, "Returning result from RunCheckedFacadeFunction, HasException: false"), 1u) << sam;

    // The value-returning runner writes no closing line, failure or not.
    std::string const active = Section(child.out, "active configuration fails");
    EXPECT_NE(active.find("Facade: GetActiveConfiguration"), std::string::npos) << active;
    EXPECT_EQ(Count(active, "Returning result"), 0u) << active;

    std::string const classLevel = Section(child.out, "class level");
    EXPECT_NE(classLevel.find("Facade: DiscoverUsbReaders"), std::string::npos) << classLevel;
    EXPECT_NE(classLevel.find("Facade: GetLibraryInfo"), std::string::npos) << classLevel;
    EXPECT_NE(classLevel.find("Facade: GetSupportedProtocols"), std::string::npos) << classLevel;

    // A refused type fails before the transport: no creation line.
    EXPECT_EQ(Count(Section(child.out, "refused type"), "Instance Created"), 0u);
}

} // namespace

namespace {

// Exits with a device deliberately left open, to cover the teardown of static objects. A crash
// there would change the exit code, and an error message would show up on stderr.
TEST(FacadeExitTest, AReaderLeftOpenAtExitEndsTheProcessCleanly)
{
    auto const child = RunScenario("open-at-exit", "trace");
    EXPECT_EQ(child.exitCode, 0) << child.err;
    EXPECT_NE(child.out.find("open handles at exit: 1"), std::string::npos) << child.out;
    EXPECT_EQ(child.err, "");
}

} // namespace
