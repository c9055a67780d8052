// Child program of the logging tests: each argument "CHANNEL|LEVEL|MESSAGE" is
// written through the library's logging manager, which reads its
// configuration from the environment when the program starts.
#include <cstdio>
#include <cstdlib>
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
        int const level = std::atoi(arg.substr(first + 1, second - first - 1).c_str());
        if (manager) {
            manager->Log(arg.substr(0, first), arg.substr(second + 1), level);
        }
    }
    return 0;
}
