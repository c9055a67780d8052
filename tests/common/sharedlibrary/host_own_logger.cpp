// A host program with a logger of its own named "VEL" that then loads the
// shared library, as a host application built on the same logging library
// would. The library must keep its loggers in a registry of its own: loading
// it must neither fail to build its console logger (which it would report on
// standard error) nor take the host's logger away, and unloading it must leave
// the host's loggers registered.
#include <dlfcn.h>

#include <cstdio>
#include <memory>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of the shared library>\n", argv[0]);
        return 2;
    }
    auto const own = spdlog::stdout_color_mt("VEL");
    own->info("host line before loading");

    void* const library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return 3;
    }
    if (spdlog::get("VEL") != own) {
        std::fprintf(stderr, "the host's logger \"VEL\" was replaced while the library loaded\n");
        return 4;
    }
    own->info("host line while loaded");

    dlclose(library);
    if (spdlog::get("VEL") != own) {
        std::fprintf(stderr, "the host's logger \"VEL\" was dropped when the library unloaded\n");
        return 5;
    }
    own->info("host line after unloading");
    return 0;
}
