#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "PairedMeasurement.h"

namespace VelBench {

/// What a figure is held against.
enum class Goal {
    None,   ///< reported only
    AtMost, ///< the result must not exceed the goal value
    Equal,  ///< the result must be exactly the goal value (counts)
};

/// One row of the benchmark table: a figure measured side by side with its
/// raw reference in the same run, so machine noise moves both alike.
struct Figure {
    std::string key;         ///< stable identifier, also the row order
    std::string description; ///< what the row measures
    std::string unit;        ///< unit of measured, reference and result
    double measured = 0;     ///< through the library
    double reference = 0;    ///< the same work made directly (raw)
    double result = 0;       ///< the figure: a difference or a ratio of the two
    Goal goal = Goal::None;
    double goalValue = 0;
    std::string resultUnit;  ///< unit of result and goal when it differs from unit ("x" for ratios)
};

/// What a figure made from a paired measurement reports of the pair.
enum class PairedResult {
    Difference, ///< the median difference, in the figure's unit
    Ratio,      ///< the median ratio ("x")
};

/// A figure from a paired measurement: measured and reference per operation
/// in `unit`, of which `perSecond` make a second.
Figure PairedFigure(std::string key, std::string description, std::string unit, double perSecond,
                    PairedMeasurement::Result const& pair, PairedResult reading);

/// Process-wide list of figures, filled by the benchmarks and printed once
/// at the end as one table. A figure reported again replaces its row.
class FigureTable {
public:
    static FigureTable& Instance();

    void Add(Figure figure);
    /// Also sets the figure's numbers as counters of the running benchmark,
    /// so the JSON output carries them.
    void Add(benchmark::State& state, Figure const& figure);
    void AddError(std::string const& key, std::string const& message);

    /// Prints the table; returns false when a count that must match did not.
    bool Print(std::FILE* out) const;

private:
    struct Row {
        Figure figure;
        std::string error;
    };
    std::vector<Row> rows_;
};

/// Reporter that prints nothing per run, only records failed runs; the
/// table is printed by main after every benchmark ran.
class FigureTableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(Context const& context) override;
    void ReportRuns(std::vector<Run> const& runs) override;
};

} // namespace VelBench
