// Child program of the logging tests: each argument "CHANNEL|LEVEL|MESSAGE" is
// written through the library's logging manager, which reads its
// configuration from the environment when the program starts. A LEVEL of the
// form "fN" writes through the level function N instead (0 LogTrace to 5
// LogCritical), as the library's own source files do.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/LogManager.h"

int main(int argc, char** argv)
{
    auto& manager = GetLogManager(false, true);
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        size_t const first = arg.find('|');
        size_t const second = arg.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            std::fprintf(stderr, "bad argument: %s\n", argv[i]);
            return 2;
        }
        std::string const levelField = arg.substr(first + 1, second - first - 1);
        std::string const channel = arg.substr(0, first);
        std::string const message = arg.substr(second + 1);
        if (!levelField.empty() && levelField[0] == 'f') {
            using LevelFunction = void (*)(std::unique_ptr<LogManager>&, std::string const&, std::string const&);
            static constexpr LevelFunction kFunctions[] = {LogTrace, LogDebug, LogInfo, LogWarn, LogError, LogCritical};
            int const index = std::atoi(levelField.c_str() + 1);
            if (index < 0 || index > 5) {
                std::fprintf(stderr, "bad level function: %s\n", argv[i]);
                return 2;
            }
            kFunctions[index](manager, channel, message);
            continue;
        }
        int const level = std::atoi(levelField.c_str());
        if (manager) {
            manager->Log(channel, message, level);
        }
    }
    return 0;
}
