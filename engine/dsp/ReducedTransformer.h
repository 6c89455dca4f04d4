#pragma once

#include "engine/dsp/CompressedTable.h"

#include <array>

namespace dsp
{
/**
    A saturating transformer: a trapezoidal one-pole high-pass whose core variable v passes
    through a tabulated nonlinearity.

    The table inverts u = g(v) = c v + (a v + (tanh(beta + v) - t)(1 - a)) / d, with c = pi fc / fs,
    a the linear share, beta the magnetic bias, t = tanh beta and d = (1 - t^2)(1 - a) + a, so
    that g'(0) = 1 + c. In the linear region v = u / (1 + c) and the stage is exactly the
    trapezoidal one-pole high-pass at fc. Beyond |u| = 8 it follows the linear asymptote.
*/
class ReducedTransformer
{
public:
    /** Builds the table for corner fc (Hz), flux scale (s), linear share a and bias beta at fs. */
    void prepare (double cornerHz, double fluxScale, double linearShare, double magneticBias,
                  double sampleRate);

    /** One sample: u = k x + state; v from the table; y = x - (c/k) v; state += 2 k y. */
    double process (double x, double& state) const noexcept
    {
        const double u = coupling * x + state;
        double v;
        if (std::abs (u) < limit)
            v = compressedLookup (table.data(), u, tableOffset, tableScale);
        else
            v = (u - (u > 0.0 ? asymptoteOffsets[0] : asymptoteOffsets[1])) / asymptoteSlope;
        const double y = x - (cutoff / coupling) * v;
        state += 2.0 * coupling * y;
        return y;
    }

    /** g(v), the forward curve that the table inverts. */
    double forward (double v) const noexcept;

    double limit = 8.0;
    std::array<double, compressedTableSize> table{};
    double tableOffset = 8.0 / 9.0;
    double tableScale = 1152.0;
    double cutoff = 0.0;                      ///< c = pi fc / fs
    double coupling = 1.0;                    ///< k = 0.5 / (flux fs)
    double linearFraction = 0.0;              ///< a
    double bias = 0.0;                        ///< beta
    double biasTanh = 0.0;                    ///< t = tanh beta
    double smallSignal = 1.0;                 ///< d = (1 - t^2)(1 - a) + a
    double asymptoteSlope = 1.0;              ///< a / d + c
    std::array<double, 2> asymptoteOffsets{}; ///< (1 - a)(1 - t) / d and (1 - a)(-1 - t) / d
};
} // namespace dsp
