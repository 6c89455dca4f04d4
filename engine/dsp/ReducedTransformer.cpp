/*
 * Inverts the core's forward curve by bisection, one table point at a time, so that the per-sample
 * step needs no iteration. prepare() has to set every member that forward() reads before the table
 * loop starts. The asymptotes serve twice: they bracket each search here and replace the table for
 * large inputs.
 */
#include "engine/dsp/ReducedTransformer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{
double ReducedTransformer::forward (double v) const noexcept
{
    const double a = linearFraction;
    return cutoff * v + (a * v + (std::tanh (bias + v) - biasTanh) * (1.0 - a)) / smallSignal;
}

void ReducedTransformer::prepare (double cornerHz, double fluxScale, double linearShare, double magneticBias,
                                  double sampleRate)
{
    limit = 8.0;
    tableOffset = 8.0 / 9.0;
    tableScale = 1152.0;
    cutoff = std::numbers::pi * cornerHz / sampleRate;
    coupling = 0.5 / (fluxScale * sampleRate);
    linearFraction = linearShare;
    bias = magneticBias;
    biasTanh = std::tanh (magneticBias);
    const double a = linearShare;
    const double t = biasTanh;
    smallSignal = (1.0 - t * t) * (1.0 - a) + a;
    asymptoteSlope = a / smallSignal + cutoff;
    asymptoteOffsets = {(1.0 - a) * (1.0 - t) / smallSignal, (1.0 - a) * (-1.0 - t) / smallSignal};

    const double lowOffset = std::min (asymptoteOffsets[0], asymptoteOffsets[1]);
    const double highOffset = std::max (asymptoteOffsets[0], asymptoteOffsets[1]);

    for (int i = 0; i < compressedTableSize; ++i)
    {
        const double u = compressedPoint (i, tableScale);
        // Stored exactly, so zero input with zero state gives exactly 0; bisection could leave a
        // tiny residue.
        if (u == 0.0)
        {
            table[(size_t)i] = 0.0;
            continue;
        }
        // g is increasing and lies between its two asymptotes, so this bracket holds the root.
        double hi = (u - lowOffset) / asymptoteSlope + 1.0;
        double lo = (u - highOffset) / asymptoteSlope - 1.0;
        // 55 halvings shrink the bracket by about 3.6e16, beyond the 53-bit precision of a double.
        for (int step = 0; step < 55; ++step)
        {
            const double mid = 0.5 * (lo + hi);
            if (u > forward (mid))
                lo = mid;
            else
                hi = mid;
        }
        table[(size_t)i] = 0.5 * (lo + hi);
    }
}
} // namespace dsp
