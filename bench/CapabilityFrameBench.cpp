// Figures: the capability-checked frame with trace lines off, and what
// formatting its trace line would cost if it were built while the level
// is off (what the level check in front of it saves on every poll read).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "FigureTable.h"
#include "PairedMeasurement.h"
#include "ProtocolCommandResult.h"
#include "ReaderCapabilityProfile.h"
#include "ReaderMetadataStruct.h"
#include "common/LogManager.h"
#include "reader/ExecutionHelpers.h"

namespace VelBench {
namespace {

ProtocolCommandResult ClearedRecord()
{
    ProtocolCommandResult record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

void CapabilityFrameWithTraceOff(benchmark::State& state)
{
    auto& manager = GetLogManager(false, true);
    if (manager && manager->IsLevelEnabled("READER", 0)) {
        state.SkipWithError("VEL_LOG_LEVEL enables trace lines; this figure is for trace off");
        return;
    }
    static ReaderMetadataStruct metadata{};
    Vel::ReaderCapabilityProfile const profile(metadata);
    std::function<ProtocolCommandResult()> const body = [] { return ClearedRecord(); };

    auto framed = [&] { Vel::ExecuteWithCapabilityCheck(profile, "GetCardData", {}, body); };
    auto bare = [&] { benchmark::DoNotOptimize(body()); };
    // What the frame did before its level check: format the line, then hand
    // it to a channel that drops it.
    char const* volatile name = "GetCardData";
    auto formattedAndDropped = [&] {
        LogTrace(manager, "READER", fmt::format("AbstractReader called {}", name));
        benchmark::DoNotOptimize(body());
    };

    PairedMeasurement const pairs(20000, 40);
    PairedMeasurement::Result frame;
    PairedMeasurement::Result formatting;
    for (auto _ : state) {
        frame = pairs.Run(framed, bare);
        formatting = pairs.Run(formattedAndDropped, bare);
    }
    FigureTable::Instance().Add(state, PairedFigure("7a.frame_trace_off",
                                                    "7 capability frame, trace off: framed call minus bare body", "ns",
                                                    1e9, frame, PairedResult::Difference));
    FigureTable::Instance().Add(state, PairedFigure("7b.frame_trace_formatted",
                                                    "7 trace line formatted and dropped (saved by the level check)",
                                                    "ns", 1e9, formatting, PairedResult::Difference));
}

BENCHMARK(CapabilityFrameWithTraceOff)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace VelBench
