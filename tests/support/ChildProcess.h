#pragma once

#include <map>
#include <string>
#include <vector>

namespace VelTestSupport {

struct ChildResult {
    int exitCode = -1;   // exit status, or -1 when the child did not exit normally
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
};

/// Full path of a test child program built into VELMORA_TEST_PROGRAM_DIR.
std::string TestProgramPath(std::string const& name);

/// Runs a program with exactly the given environment (plus PATH and the
/// sanitizer options of the parent, so sanitizer builds behave alike) in the
/// given working directory, and collects its output. Used for what the library
/// reads in its static initialisers, which a test cannot set in-process.
ChildResult RunChild(std::string const& program, std::vector<std::string> const& args,
                     std::map<std::string, std::string> const& environment, std::string const& workingDirectory);

} // namespace VelTestSupport
