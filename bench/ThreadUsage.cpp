/*
 * Walks /proc/self/task, where Linux keeps one directory per thread, and builds a map of counters
 * keyed by thread id. The kernel's figures are running totals, so a measurement needs one sample
 * before the work and one after, which Used then subtracts. A thread without a readable schedstat
 * is left out of the map, while an unreadable status only leaves its switch count at zero.
 */
#include "ThreadUsage.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VelBench {

namespace {

bool ReadSchedstat(std::string const& dir, uint64_t& cpu)
{
    std::FILE* file = std::fopen((dir + "/schedstat").c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    unsigned long long onCpu = 0;
    bool const ok = std::fscanf(file, "%llu", &onCpu) == 1;
    std::fclose(file);
    cpu = onCpu;
    return ok;
}

uint64_t ReadSwitches(std::string const& dir)
{
    std::FILE* file = std::fopen((dir + "/status").c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    uint64_t total = 0;
    char line[256];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        // Both comparisons start at the first character, so the voluntary test cannot match inside
        // the nonvoluntary line; counts of 120 and 5 give 125.
        if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0 ||
            std::strncmp(line, "nonvoluntary_ctxt_switches:", 27) == 0) {
            char const* colon = std::strchr(line, ':');
            total += std::strtoull(colon + 1, nullptr, 10);
        }
    }
    std::fclose(file);
    return total;
}

} // namespace

std::map<int, ThreadUsage::Counters> ThreadUsage::Sample()
{
    std::map<int, Counters> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return threads;
    }
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        int const tid = std::atoi(entry->d_name);
        std::string const dir = std::string("/proc/self/task/") + entry->d_name;
        Counters counters;
        // A thread may exit between the directory listing and this read.
        if (!ReadSchedstat(dir, counters.cpuNanoseconds)) {
            continue;
        }
        counters.contextSwitches = ReadSwitches(dir);
        threads[tid] = counters;
    }
    closedir(tasks);
    return threads;
}

int ThreadUsage::CurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

} // namespace VelBench
