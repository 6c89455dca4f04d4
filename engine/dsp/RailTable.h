#pragma once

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
    the rail. Computed directly.
*/
inline double railLimit (double x, double rail) noexcept
{
    const double u = x / rail;
    const double u2 = u * u;
    const double u4 = u2 * u2;
    return x / std::pow (1.0 + u4 * u4, 0.125);
}

/**
    The antiderivative of railLimit (x, rail) from 0: rail^2 * F(|x| / rail).

    Below 8 rails it interpolates the table with cubic Hermite splines (values F, slopes f);
    from 8 rails on it continues linearly, rail^2 * (F(8) + u - 8). Even in x, zero at 0.
*/
double railLimitF (double x, double rail) noexcept;
} // namespace dsp::adaa
