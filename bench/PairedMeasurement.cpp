/*
 * Times two operations in batches and reduces the results to medians. Run has TimeBatch measure
 * both sides of each pair, swapping which goes first, and collects times, differences and ratios.
 * Median is simply Percentile at 0.5.
 */
#include "PairedMeasurement.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace VelBench {

// At least one of each keeps TimeBatch from dividing by zero and Run from ending with empty lists.
PairedMeasurement::PairedMeasurement(size_t batch, size_t pairs)
    : batch_(std::max<size_t>(batch, 1))
    , pairs_(std::max<size_t>(pairs, 1))
{
}

double PairedMeasurement::TimeBatch(std::function<void()> const& operation) const
{
    auto const start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < batch_; ++i) {
        operation();
    }
    std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(batch_);
}

PairedMeasurement::Result PairedMeasurement::Run(std::function<void()> const& measured,
                                                 std::function<void()> const& reference) const
{
    // One untimed batch each warms caches and allocators.
    TimeBatch(measured);
    TimeBatch(reference);
    std::vector<double> measuredTimes;
    std::vector<double> referenceTimes;
    std::vector<double> differences;
    std::vector<double> ratios;
    for (size_t pair = 0; pair < pairs_; ++pair) {
        double m = 0;
        double r = 0;
        if (pair % 2 == 0) {
            m = TimeBatch(measured);
            r = TimeBatch(reference);
        } else {
            r = TimeBatch(reference);
            m = TimeBatch(measured);
        }
        measuredTimes.push_back(m);
        referenceTimes.push_back(r);
        differences.push_back(m - r);
        // A reference too short for the clock gives 0 instead of a division by zero.
        ratios.push_back(r > 0 ? m / r : 0);
    }
    Result result;
    result.measuredSeconds = Median(measuredTimes);
    result.referenceSeconds = Median(referenceTimes);
    // Taken over the pairs, so it need not equal the difference of the two medians above.
    result.medianDifference = Median(differences);
    result.medianRatio = Median(ratios);
    return result;
}

double PairedMeasurement::Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

double PairedMeasurement::Percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // With 40 values, 0.5 gives rank 20 and index 19, the lower middle value without averaging;
    // 0.99 gives rank 40, the largest.
    double const rank = std::ceil(share * static_cast<double>(values.size()));
    size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    index = std::min(index, values.size() - 1);
    return values[index];
}

} // namespace VelBench
