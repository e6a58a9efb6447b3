// Small helpers for the timed benchmark programs that take several figures in
// one run, round after round, so that a busy machine slows every figure of a
// round alike: a series of samples with its median and spread, printed as one
// line, and the machine's load when the run began.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class Series {
public:
    void add(double value) { values_.push_back(value); }
    bool empty() const { return values_.empty(); }
    size_t count() const { return values_.size(); }

    double median() const { return quantile(0.5); }
    double min() const { return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end()); }
    double max() const { return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end()); }

    // Linear interpolation between the sorted samples; 0 with no sample.
    double quantile(double q) const
    {
        if (values_.empty())
            return 0.0;
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        const double at = q * static_cast<double>(sorted.size() - 1);
        const size_t low = static_cast<size_t>(at);
        const size_t high = std::min(low + 1, sorted.size() - 1);
        return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
    }

private:
    std::vector<double> values_;
};

// "label   median  [min .. max]  unit  (n)" on one line.
inline void PrintSeries(const char* label, const Series& series, const char* unit, int decimals = 1)
{
    std::printf("%-44s %9.*f   [%.*f .. %.*f] %s  (n=%zu)\n", label, decimals, series.median(), decimals, series.min(),
                decimals, series.max(), unit, series.count());
}

// The load averages of /proc/loadavg, as the line reads; empty where there is none.
inline std::string LoadAverages()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : std::string();
}

inline void PrintLoad(const char* when)
{
    std::printf("load average %s: %s\n", when, LoadAverages().c_str());
}

}  // namespace bench
