#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace VelBench {

/// Times two ways of doing the same work in alternating batches (A B, then
/// B A, ...), so drift and noise of a shared machine hit both alike. Each
/// pair of batches gives one difference and one ratio of the per-operation
/// times; the medians over all pairs are the figures.
class PairedMeasurement {
public:
    struct Result {
        double measuredSeconds = 0;   ///< median per-operation time of the library way
        double referenceSeconds = 0;  ///< median per-operation time of the raw way
        double medianDifference = 0;  ///< median of (measured - reference) per pair, seconds
        double medianRatio = 0;       ///< median of measured / reference per pair
    };

    /// `batch` operations per batch, `pairs` pairs of batches.
    PairedMeasurement(size_t batch, size_t pairs);

    Result Run(std::function<void()> const& measured, std::function<void()> const& reference) const;

    static double Median(std::vector<double> values);
    /// The value below which `share` (0..1) of the values lie (nearest rank).
    static double Percentile(std::vector<double> values, double share);

private:
    double TimeBatch(std::function<void()> const& operation) const;

    size_t batch_;
    size_t pairs_;
};

} // namespace VelBench
