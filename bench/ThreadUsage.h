#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace VelBench {

/// CPU time and context switches of this process's threads, read from
/// /proc/self/task: schedstat gives nanoseconds on the CPU (finer than the
/// clock ticks of stat), status the voluntary and involuntary switches.
class ThreadUsage {
public:
    struct Counters {
        uint64_t cpuNanoseconds = 0;
        uint64_t contextSwitches = 0;
    };

    /// Every thread of the process now, by thread id.
    static std::map<int, Counters> Sample();
    /// This thread's id.
    static int CurrentThreadId();

    /// What the threads of `after` used since `before` (threads that were not
    /// in `before` count from zero), keeping only those `include` accepts.
    template <class Include>
    static Counters Used(std::map<int, Counters> const& before, std::map<int, Counters> const& after,
                         Include include)
    {
        Counters total;
        for (auto const& [tid, now] : after) {
            if (!include(tid)) {
                continue;
            }
            Counters then;
            auto const found = before.find(tid);
            if (found != before.end()) {
                then = found->second;
            }
            total.cpuNanoseconds += now.cpuNanoseconds - then.cpuNanoseconds;
            total.contextSwitches += now.contextSwitches - then.contextSwitches;
        }
        return total;
    }
};

} // namespace VelBench
