#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// What all runs use to measure and to report.
namespace bench {

inline void report(const char* name, double value)
{
    std::printf("%s %.2f\n", name, value);
    std::fflush(stdout);
}

// Real time, whatever the game's clock has been told.
inline double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sample that `share` of them do not exceed: 0.5 is the median.
inline double percentile(std::vector<double> samples, double share)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(static_cast<size_t>(share * static_cast<double>(samples.size() - 1)));
}

} // namespace bench
