#pragma once

#include "engine/dsp/CompressedTable.h"
#include "engine/dsp/IntegratedCurve.h"

#include <array>
#include <memory>

namespace dsp
{
/**
    A tabulated static clipper with unity slope and zero output at 0, for any ceiling, knee and
    bias.

    With s(u) = u / (1 + |u/a|^(2p))^(1/(2p)) (sign(u) |a| beyond |u/a| = 1e6), the curve is
    y(x) = (s(x + a b) - c0) / c1 with c0 = s(a b) and c1 = s'(a b) = (1 + |b|^(2p))^(-1 - 1/(2p)).
    Inputs below 64 in magnitude read a 2049-point table on a compressed axis; beyond, the exact
    formula. Optionally owns an IntegratedCurve of the same curve for anti-aliasing.
*/
class ReducedClip
{
public:
    ReducedClip() = default;
    ReducedClip (const ReducedClip&) = delete;
    ReducedClip& operator= (const ReducedClip&) = delete;
    ReducedClip (ReducedClip&&) noexcept = default;
    ReducedClip& operator= (ReducedClip&&) noexcept = default;

    /** Fills the table for ceiling a, knee p and bias b; builds or releases the anti-aliasing curve. */
    void prepare (double ceiling, double knee, double bias, bool antiAliasTable);

    /** The clipper's output for x: the table below |x| = 64, else the exact curve. */
    double process (double x) const noexcept
    {
        if (std::abs (x) < limit)
            return compressedLookup (table.data(), x, tableOffset, tableScale);
        return exact (x);
    }

    /** The exact curve y(x). */
    double exact (double x) const noexcept;

    double limit = 64.0;
    std::array<double, compressedTableSize> table{};
    double tableOffset = 64.0 / 65.0;
    double tableScale = 1040.0;
    double ceiling = 0.0;
    double knee = 0.0;
    double bias = 0.0;
    double centre = 0.0;                    ///< c0 = s(a b)
    double centreSlope = 1.0;               ///< c1 = s'(a b)
    std::unique_ptr<IntegratedCurve> curve; ///< anti-aliasing table, or none

private:
    double shape (double u) const noexcept;
};
} // namespace dsp
