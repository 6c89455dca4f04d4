#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** The mean and the 99th percentile of per-block figures (costs, counts), the percentile as the
    entry at 0.99 (n - 1) of the sorted values. */
struct BlockSpread
{
    double mean = 0.0, p99 = 0.0;
};

/** Sorts values (at least one) in place and returns their spread; values.back() is then the
    largest. */
inline BlockSpread blockSpread (std::vector<double>& values)
{
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    std::sort (values.begin(), values.end());
    const double n = (double)values.size();
    return {sum / n, values[(std::size_t)(0.99 * (n - 1.0))]};
}
