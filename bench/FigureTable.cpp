/*
 * Gathers the figures that benchmarks report and lays them out as one text table with a verdict
 * per goal. A paired timing is scaled into a figure, stored under its key and also copied to the
 * running benchmark's counters. Failed runs arrive through the reporter as error rows. Print works
 * on a sorted copy, so the order of running does not matter, and main turns its return value into
 * the exit code.
 */
#include "FigureTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace VelBench {

namespace {

std::string Number(double value)
{
    char text[64];
    double const magnitude = std::fabs(value);
    if (value == std::floor(value) && magnitude < 1e9) {
        std::snprintf(text, sizeof(text), "%.0f", value);
    } else if (magnitude < 0.01) {
        std::snprintf(text, sizeof(text), "%.5f", value);
    } else if (magnitude < 10) {
        std::snprintf(text, sizeof(text), "%.3f", value);
    } else {
        std::snprintf(text, sizeof(text), "%.1f", value);
    }
    return text;
}

std::string WithUnit(double value, std::string const& unit)
{
    return unit.empty() ? Number(value) : Number(value) + " " + unit;
}

} // namespace

Figure PairedFigure(std::string key, std::string description, std::string unit, double perSecond,
                    PairedMeasurement::Result const& pair, PairedResult reading)
{
    Figure figure;
    figure.key = std::move(key);
    figure.description = std::move(description);
    figure.unit = std::move(unit);
    // perSecond is the number of units in a second: 2.5e-6 s with 1e6 becomes 2.5 us.
    figure.measured = pair.measuredSeconds * perSecond;
    figure.reference = pair.referenceSeconds * perSecond;
    // A ratio has no time unit, so it is not scaled. A difference leaves resultUnit empty, and
    // Print then falls back to unit.
    if (reading == PairedResult::Ratio) {
        figure.resultUnit = "x";
        figure.result = pair.medianRatio;
    } else {
        figure.result = pair.medianDifference * perSecond;
    }
    return figure;
}

FigureTable& FigureTable::Instance()
{
    static FigureTable table;
    return table;
}

void FigureTable::Add(Figure figure)
{
    for (Row& row : rows_) {
        if (row.figure.key == figure.key) {
            // Replacing the whole row also clears any error text stored under this key.
            row = Row{std::move(figure), {}};
            return;
        }
    }
    rows_.push_back(Row{std::move(figure), {}});
}

void FigureTable::Add(benchmark::State& state, Figure const& figure)
{
    state.counters[figure.key + ".measured"] = figure.measured;
    state.counters[figure.key + ".reference"] = figure.reference;
    state.counters[figure.key + ".result"] = figure.result;
    Add(figure);
}

void FigureTable::AddError(std::string const& key, std::string const& message)
{
    Figure figure;
    figure.key = key;
    // The table shows the description and uses the key only for sorting, so the name has to go
    // into both.
    figure.description = key;
    rows_.push_back(Row{figure, message});
}

bool FigureTable::Print(std::FILE* out) const
{
    struct Line {
        std::string cells[6];
    };
    std::vector<Line> lines;
    lines.push_back(Line{{"figure", "library", "raw", "result", "goal", "verdict"}});
    bool countsMatch = true;
    std::vector<Row> rows = rows_;
    // Keys compare as text, so "10a" would come before "2a". Error rows keyed by a benchmark name
    // follow the numbered figures, because digits sort before letters.
    std::stable_sort(rows.begin(), rows.end(),
                     [](Row const& a, Row const& b) { return a.figure.key < b.figure.key; });
    for (Row const& row : rows) {
        Figure const& f = row.figure;
        if (!row.error.empty()) {
            lines.push_back(Line{{f.description, "-", "-", "-", "-", "error: " + row.error}});
            if (f.goal == Goal::Equal) {
                countsMatch = false;
            }
            continue;
        }
        std::string const& resultUnit = f.resultUnit.empty() ? f.unit : f.resultUnit;
        std::string goal = "-";
        std::string verdict = "-";
        switch (f.goal) {
        case Goal::None:
            break;
        case Goal::AtMost:
            goal = "<= " + WithUnit(f.goalValue, resultUnit);
            // A missed limit shows only in the verdict. It leaves countsMatch alone, so timing
            // noise cannot fail the run.
            verdict = f.result <= f.goalValue ? "met" : "missed";
            break;
        case Goal::Equal:
            goal = "= " + WithUnit(f.goalValue, resultUnit);
            // Exact comparison works because counts are small whole numbers, which a double holds
            // exactly. The Init benchmark passes -1 when sends and reads differ, which can never
            // equal its goal.
            verdict = f.result == f.goalValue ? "equal" : "DIFFERS";
            if (f.result != f.goalValue) {
                countsMatch = false;
            }
            break;
        }
        lines.push_back(Line{{f.description, WithUnit(f.measured, f.unit), WithUnit(f.reference, f.unit),
                              WithUnit(f.result, resultUnit), goal, verdict}});
    }
    size_t widths[6] = {};
    for (Line const& line : lines) {
        for (size_t i = 0; i < 6; ++i) {
            widths[i] = std::max(widths[i], line.cells[i].size());
        }
    }
    auto printLine = [&](Line const& line) {
        std::fprintf(out, "|");
        for (size_t i = 0; i < 6; ++i) {
            std::fprintf(out, " %-*s |", static_cast<int>(widths[i]), line.cells[i].c_str());
        }
        std::fprintf(out, "\n");
    };
    printLine(lines.front());
    std::fprintf(out, "|");
    for (size_t i = 0; i < 6; ++i) {
        // The extra 2 covers the spaces printLine puts around a cell: a width of 6 needs 8 dashes.
        std::fprintf(out, "%s|", std::string(widths[i] + 2, '-').c_str());
    }
    std::fprintf(out, "\n");
    for (size_t i = 1; i < lines.size(); ++i) {
        printLine(lines[i]);
    }
    return countsMatch;
}

bool FigureTableReporter::ReportContext(Context const&)
{
    // Returning false would make the library skip the benchmarks.
    return true;
}

void FigureTableReporter::ReportRuns(std::vector<Run> const& runs)
{
    for (Run const& run : runs) {
        // Successful runs need nothing here, since the benchmarks add their own figures.
        if (run.error_occurred) {
            FigureTable::Instance().AddError(run.benchmark_name(), run.error_message);
        }
    }
}

} // namespace VelBench
