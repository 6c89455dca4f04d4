#pragma once

#include "engine/dsp/ProcessorFeatures.h"
#include "numerics/Double2.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dsp::adaa
{
/** Points per unit of the rail table: the table samples u = k / 512. */
inline constexpr int railTablePointsPerUnit = 512;
/** Intervals covered by the table: u from 0 to 8 in steps of 1/512. */
inline constexpr int railTableIntervals = 4096;
/** Total size: F(k/512) for k = 0 ... 4096, then f(k/512) for k = 0 ... 4096. */
inline constexpr int railTableSize = 2 * (railTableIntervals + 1);

/** f(8) = 8 / (1 + 8^8)^(1/8), the last slope entry of the table. */
inline constexpr double railSlopeAtEnd = 0.9999999925494196;

using RailTable = std::array<double, railTableSize>;

/**
    The normalised rail curve f(u) = u / (1 + u^8)^(1/8): unity slope at 0, tends to 1.
*/
double railCurve (double u) noexcept;

/**
    Returns the process-wide rail table, building it on the first call.

    Entries 0 ... 4096 hold F(k/512), the antiderivative of f from 0, integrated by composite
    Simpson with 16 sub-intervals per table step; entries 4097 ... 8193 hold f(k/512), with the
    last one the constant f(8). The first call builds it under the thread-safe initialisation of
    a function-local static; call it once at preparation so the audio thread never builds it.
*/
const RailTable& railTable();

/**
    The rail limiter y = x / (1 + (|x| / rail)^8)^(1/8): unity slope near 0, output held below
    the rail. Computed directly, the eighth root as three correctly rounded square roots (within
    one ulp of the root).
*/
inline double railLimit (double x, double rail) noexcept
{
    const double u = x / rail;
    const double u2 = u * u;
    const double u4 = u2 * u2;
    return x / std::sqrt (std::sqrt (std::sqrt (1.0 + u4 * u4)));
}

/** railLimit of each lane from x and u = x / rail. */
inline Double2 railLimitOfRatio (Double2 x, Double2 u) noexcept
{
    const Double2 u2 = u * u;
    const Double2 u4 = u2 * u2;
    return x / sqrt (sqrt (sqrt (Double2::broadcast (1.0) + u4 * u4)));
}

/** railLimit of each lane, each with its own rail; a lane has the bits of the scalar call. */
inline Double2 railLimit (Double2 x, Double2 rail) noexcept
{
    return railLimitOfRatio (x, x / rail);
}

/**
    The antiderivative of railLimit (x, rail) from 0: rail^2 * F(|x| / rail).

    Below 8 rails it interpolates the table with cubic Hermite splines (values F, slopes f);
    from 8 rails on it continues linearly, rail^2 * (F(8) + u - 8). Even in x, zero at 0.
*/
double railLimitF (double x, double rail) noexcept;

/** railLimitF of each lane over the table t from u = |x| / rail. */
inline Double2 railLimitFOfRatio (Double2 u, Double2 rail, const RailTable& t) noexcept
{
    const auto c = [] (double v) { return Double2::broadcast (v); };
    constexpr int slopeBase = railTableIntervals + 1;
    const Double2 r2 = rail * rail;
    const Double2 inside = lessThan (u, c (8.0)); // a NaN lane goes the linear way, as in the scalar form
    const Double2 us = select (inside, u, c (0.0));
    const Double2 p = c ((double)railTablePointsPerUnit) * us;

    // p >= 0, so truncation is the floor.
    const int i0 = std::min ((int)p.lane0(), railTableIntervals - 1);
    const int i1 = std::min ((int)p.lane1(), railTableIntervals - 1);
    const Double2 s = p - Double2::make ((double)i0, (double)i1);
    const Double2 s2 = s * s;
    const Double2 s3 = s2 * s;
    const Double2 h00 = c (2.0) * s3 - c (3.0) * s2 + c (1.0);
    const Double2 h10 = s3 - c (2.0) * s2 + s;
    const Double2 h01 = c (3.0) * s2 - c (2.0) * s3;
    const Double2 h11 = s3 - s2;
    const Double2 step = c (1.0 / (double)railTablePointsPerUnit);
    const auto at = [&t] (int k0, int k1) { return Double2::make (t[(size_t)k0], t[(size_t)k1]); };

    const Double2 table =
        r2
        * (h00 * at (i0, i1) + h10 * at (slopeBase + i0, slopeBase + i1) * step + h01 * at (i0 + 1, i1 + 1)
           + h11 * at (slopeBase + i0 + 1, slopeBase + i1 + 1) * step);
    const Double2 linear = r2 * (c (t[railTableIntervals]) + u - c (8.0));
    return select (inside, table, linear);
}

/** railLimitF of each lane over the table t (railTable()), each lane with its own rail; a lane
    has the bits of the scalar call. */
inline Double2 railLimitF (Double2 x, Double2 rail, const RailTable& t) noexcept
{
    return railLimitFOfRatio (abs (x) / rail, rail, t);
}

/** railLimit (x, rail) into y and railLimitF (x, rail, t) into F, with their bits: one quotient
    x / rail serves both, since |x| / rail is exactly |x / rail|. */
inline void railLimitAndF (Double2 x, Double2 rail, const RailTable& t, Double2& y, Double2& F) noexcept
{
    const Double2 u = x / rail;
    y = railLimitOfRatio (x, u);
    F = railLimitFOfRatio (abs (u), rail, t);
}

/** railLimitAndF for `count` lanes of x, all with one rail, into y and F: two lanes to a register
    with SSE2, four with AVX2; every lane has the bits of the scalar calls. */
void railLimitsAndF (const double* x, double rail, double* y, double* F, int count,
                     InstructionSet isa) noexcept;

/** The AVX2 form of railLimitsAndF over the table's entries `table` (railTable ().data ()); call
    it only where processorHasAvx2 () holds. */
void railLimitsAndFAvx2 (const double* x, double rail, const double* table, double* y, double* F,
                         int count) noexcept;
} // namespace dsp::adaa
