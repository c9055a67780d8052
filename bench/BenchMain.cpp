// Runs every benchmark once and prints one table of figures. Each figure is
// measured side by side with its raw reference in the same run, since these
// machines are shared and absolute times drift between runs.

#include <cstdio>

#include <benchmark/benchmark.h>

#include "FigureTable.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    VelBench::FigureTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool const countsMatch = VelBench::FigureTable::Instance().Print(stdout);
    return countsMatch ? 0 : 1;
}
