#pragma once

#include <algorithm>
#include <cmath>

namespace dsp
{
/** Points of a compressed-axis table: indices 0 ... 2048. */
inline constexpr int compressedTableSize = 2049;

/**
    Reads a table sampled on a compressed axis: entry i lies at z_i = t_i / (1 - |t_i|) with t_i
    uniform, so the points are dense near 0 and sparse towards the ends. The index of z is
    p = (z / (1 + |z|) + offset) * scale, clamped to [0, 2048]; Catmull-Rom interpolation inside,
    linear in the first and last interval. The caller keeps |z| below the table's end.
*/
inline double compressedLookup (const double* T, double z, double offset, double scale) noexcept
{
    const double p = std::clamp ((z / (1.0 + std::abs (z)) + offset) * scale, 0.0, 2048.0);
    const int i = (int)p;
    const int j = std::min (i, compressedTableSize - 2);
    const double f = p - (double)j;

    if (i >= 1 && i <= compressedTableSize - 3)
    {
        const double tm = T[j - 1], t0 = T[j], t1 = T[j + 1], t2 = T[j + 2];
        return t0
               + 0.5 * f
                     * ((t1 - tm)
                        + f * ((2.0 * tm - 5.0 * t0 + 4.0 * t1 - t2) + f * (3.0 * (t0 - t1) + t2 - tm)));
    }
    return T[j] + f * (T[j + 1] - T[j]);
}

/** The table point z_i for index i of a table with t_i = (i - 1024) / scale. */
inline double compressedPoint (int i, double scale) noexcept
{
    const double t = (double)(i - (compressedTableSize - 1) / 2) / scale;
    return t / (1.0 - std::abs (t));
}
} // namespace dsp
