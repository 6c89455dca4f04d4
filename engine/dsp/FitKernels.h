#pragma once

#include "engine/dsp/FilterFit.h"
#include "numerics/Double2.h"

#include <cmath>

/**
    The Levenberg-Marquardt iteration of the filter fit, written once for a vector type V of four
    lanes (Double2x2 with SSE2, Double4 with AVX2) and compiled once per instruction set; every
    lane performs the scalar operations in the same order, so both give the same bits.

    The 120 grid points run four at a time. A sum over the points (the cost, J^T J, J^T r) is
    taken as four partial sums, s_k over the points i = k (mod 4) in order, added as
    (s0 + s1) + (s2 + s3).

    Everything here has internal linkage and calls no inline function of the standard library (the
    grid arrives as plain pointers): a translation unit compiled for a wider instruction set keeps
    its own copies, and the linker cannot hand one of them to code that must run without it.
*/
namespace dsp::fit::kernels
{

/** The arrays of a detail::Grid that an evaluation reads, as plain pointers. */
struct Grid
{
    const double* zRe;
    const double* zIm;
    const double* z2Re;
    const double* z2Im;
    const double* logTarget;
};

namespace
{

using detail::gridSize;
using detail::Params;

constexpr int lanes = 4;
static_assert (gridSize % lanes == 0, "grid points are taken four at a time");

// 20 / ln 10: turns a natural logarithm of a magnitude ratio into dB.
constexpr double dbPerNeper = 8.685889638065035;
// Offset added to both magnitudes in the error measure so that deep stop bands do not dominate.
constexpr double magFloor = 0.001;

/** z and z^2 of grid points i to i + 3, lane k holding point i + k. */
template <typename V>
struct Points
{
    V zr, zi, z2r, z2i;

    Points (const Grid& grid, int i) noexcept
        : zr (V::load (grid.zRe + i))
        , zi (V::load (grid.zIm + i))
        , z2r (V::load (grid.z2Re + i))
        , z2i (V::load (grid.z2Im + i))
    {
    }
};

/** The parameters in every lane, with the denominator and the chain-rule factors worked out once
    per evaluation: a2 = tanh theta2, k1 = tanh theta1, a1 = (1 + a2) k1. */
template <typename V>
struct Section
{
    V b0, b1, b2;
    V k1, a1, a2;
    V dA1dTheta1; // (1 - k1^2)(1 + a2)
    V dA2dTheta2; // 1 - a2^2

    explicit Section (const Params& p) noexcept
    {
        const double k = std::tanh (p.theta1);
        const double a2Value = std::tanh (p.theta2);
        b0 = V::broadcast (p.b0);
        b1 = V::broadcast (p.b1);
        b2 = V::broadcast (p.b2);
        k1 = V::broadcast (k);
        a1 = V::broadcast ((1.0 + a2Value) * k);
        a2 = V::broadcast (a2Value);
        dA1dTheta1 = V::broadcast ((1.0 - k * k) * (1.0 + a2Value));
        dA2dTheta2 = V::broadcast (1.0 - a2Value * a2Value);
    }
};

/** N and D at four grid points, |N|^2, 1/|D|^2 and m = |N| / |D|. */
template <typename V>
struct Values
{
    V nr, ni, dr, di, nn, invD, m;

    /** Everything from the parameters. */
    Values (const Points<V>& z, const Section<V>& s) noexcept
    {
        numeratorAndDenominator (z, s);
        invD = V::broadcast (1.0) / (dr * dr + di * di);
        m = sqrt (nn * invD);
    }

    /** The same values with 1/|D|^2 and m, the dear part, known from the same parameters. */
    Values (const Points<V>& z, const Section<V>& s, V knownInvD, V knownM) noexcept
    {
        numeratorAndDenominator (z, s);
        invD = knownInvD;
        m = knownM;
    }

private:
    void numeratorAndDenominator (const Points<V>& z, const Section<V>& s) noexcept
    {
        nr = s.b0 + s.b1 * z.zr + s.b2 * z.z2r;
        ni = s.b1 * z.zi + s.b2 * z.z2i;
        dr = V::broadcast (1.0) + s.a1 * z.zr + s.a2 * z.z2r;
        di = s.a1 * z.zi + s.a2 * z.z2i;
        nn = nr * nr + ni * ni;
    }
};

/** m and 1/|D|^2 of one parameter vector at every grid point. */
template <typename V>
struct Magnitudes
{
    double m[gridSize];
    double invD[gridSize];

    void fill (const Grid& grid, const Section<V>& s) noexcept
    {
        for (int i = 0; i < gridSize; i += lanes)
        {
            const Values<V> v (Points<V> (grid, i), s);
            v.m.store (m + i);
            v.invD.store (invD + i);
        }
    }
};

/** e = 20 log10((m + 0.001) / (t + 0.001)) at grid points i to i + 3, with ln (t + 0.001) from
    the grid. */
template <typename V>
V residualsAt (const Grid& grid, int i, V m) noexcept
{
    return V::broadcast (dbPerNeper) * (log (m + V::broadcast (magFloor)) - V::load (grid.logTarget + i));
}

/** Residuals from the magnitudes and their sum of squares. With `earlyExit` the sum stops once a
    partial total reaches `bound`: the terms are not negative and rounding is monotonic, so the
    full sum could not fall below `bound` and the trial could not be accepted anyway; the value
    returned (at least `bound`) leads to the same decision. */
template <typename V, bool earlyExit>
double costOf (const Grid& grid, const Magnitudes<V>& mags, double* residuals, double bound) noexcept
{
    V sum = V::broadcast (0.0);
    for (int i = 0; i < gridSize; i += lanes)
    {
        const V e = residualsAt (grid, i, V::load (mags.m + i));
        e.store (residuals + i);
        sum = sum + e * e;
        if (earlyExit)
        {
            const double partial = sum.sumOfLanes();
            if (partial >= bound)
                return partial;
        }
    }
    return sum.sumOfLanes();
}

/** Jacobian rows of four grid points, row[p] holding d e / d parameter p:
    K = 20/ln10 m/(m + 0.001); Re(x/N) = Re(x conj N)/|N|^2, likewise for D. */
template <typename V>
void jacobianRows (const Points<V>& z, const Section<V>& s, const Values<V>& v, V (&row)[5]) noexcept
{
    const V zero = V::broadcast (0.0);
    const V k = V::broadcast (dbPerNeper) * v.m / (v.m + V::broadcast (magFloor));
    const V invN = select (lessThan (zero, v.nn), V::broadcast (1.0) / v.nn, zero);
    const V reZD = (z.zr * v.dr + z.zi * v.di) * v.invD;
    const V reZ2D = (z.z2r * v.dr + z.z2i * v.di) * v.invD;
    row[0] = k * (v.nr * invN);
    row[1] = k * ((z.zr * v.nr + z.zi * v.ni) * invN);
    row[2] = k * ((z.z2r * v.nr + z.z2i * v.ni) * invN);
    row[3] = -k * s.dA1dTheta1 * reZD;
    row[4] = -k * s.dA2dTheta2 * (s.k1 * reZD + reZ2D);
}

/** A = J^T J and g = -J^T r at `params` from its magnitudes and residuals. */
template <typename V>
void normalEquations (const Grid& grid, const Params& params, const Magnitudes<V>& mags,
                      const double* residuals, double (&a)[5][5], double (&g)[5]) noexcept
{
    const Section<V> s (params);
    V products[15];
    V gradient[5];
    for (V& x : products)
        x = V::broadcast (0.0);
    for (V& x : gradient)
        x = V::broadcast (0.0);

    for (int i = 0; i < gridSize; i += lanes)
    {
        const Points<V> z (grid, i);
        const Values<V> v (z, s, V::load (mags.invD + i), V::load (mags.m + i));
        V row[5];
        jacobianRows (z, s, v, row);
        const V e = V::load (residuals + i);
        for (int p = 0, n = 0; p < 5; ++p)
        {
            for (int q = p; q < 5; ++q, ++n)
                products[n] = products[n] + row[p] * row[q];
            gradient[p] = gradient[p] + row[p] * e;
        }
    }

    for (int p = 0, n = 0; p < 5; ++p)
    {
        for (int q = p; q < 5; ++q, ++n)
            a[p][q] = a[q][p] = products[n].sumOfLanes();
        g[p] = -gradient[p].sumOfLanes();
    }
}

/** The residuals of `params` and their sum of squares; the Jacobian rows too when `jacobian` is
    not null. */
template <typename V>
double evaluate (const Grid& grid, const Params& params, double* residuals, double (*jacobian)[5]) noexcept
{
    const Section<V> s (params);
    V sum = V::broadcast (0.0);
    for (int i = 0; i < gridSize; i += lanes)
    {
        const Points<V> z (grid, i);
        const Values<V> v (z, s);
        const V e = residualsAt (grid, i, v.m);
        e.store (residuals + i);
        sum = sum + e * e;
        if (jacobian != nullptr)
        {
            V row[5];
            jacobianRows (z, s, v, row);
            for (int p = 0; p < 5; ++p)
            {
                double column[lanes];
                row[p].store (column);
                for (int k = 0; k < lanes; ++k)
                    jacobian[i + k][p] = column[k];
            }
        }
    }
    return sum.sumOfLanes();
}

/** Solves m x = rhs (5 x 5) by Gaussian elimination with partial pivoting; on equal pivot
    magnitudes the upper row wins. Returns false when a pivot is below 1e-300 in magnitude. */
inline double magnitudeOf (double x) noexcept
{
    return x < 0.0 ? -x : x;
}

inline bool solve5 (double (&m)[5][5], double (&rhs)[5], double (&x)[5]) noexcept
{
    for (int col = 0; col < 5; ++col)
    {
        int pivotRow = col;
        double pivotMag = magnitudeOf (m[col][col]);
        for (int r = col + 1; r < 5; ++r)
        {
            const double mag = magnitudeOf (m[r][col]);
            if (mag > pivotMag)
            {
                pivotMag = mag;
                pivotRow = r;
            }
        }
        if (!(pivotMag >= 1e-300))
            return false;
        if (pivotRow != col)
        {
            for (int k = 0; k < 5; ++k)
            {
                const double t = m[col][k];
                m[col][k] = m[pivotRow][k];
                m[pivotRow][k] = t;
            }
            const double t = rhs[col];
            rhs[col] = rhs[pivotRow];
            rhs[pivotRow] = t;
        }
        for (int r = col + 1; r < 5; ++r)
        {
            const double factor = m[r][col] / m[col][col];
            for (int k = col; k < 5; ++k)
                m[r][k] -= factor * m[col][k];
            rhs[r] -= factor * rhs[col];
        }
    }
    for (int row = 4; row >= 0; --row)
    {
        double sum = rhs[row];
        for (int k = row + 1; k < 5; ++k)
            sum -= m[row][k] * x[k];
        x[row] = sum / m[row][row];
    }
    return true;
}

inline double clampTheta (double theta) noexcept
{
    return theta < -6.0 ? -6.0 : (theta > 6.0 ? 6.0 : theta);
}

/** Improves the parameters in place by at most maxIterations Levenberg-Marquardt iterations.
    Trials are evaluated for their residuals only (into the spare buffer); the normal equations,
    which need no logarithm, are formed only for an accepted step that another iteration will
    use, from the magnitudes its trial left. */
template <typename V>
void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations) noexcept
{
    double residualsA[gridSize], residualsB[gridSize];
    double* r = residualsA;
    double* rTrial = residualsB;

    Magnitudes<V> mags;
    mags.fill (grid, Section<V> (params));
    double best = costOf<V, false> (grid, mags, r, 0.0);
    double lambda = 0.001;
    double a[5][5];
    double g[5];
    if (maxIterations > 0)
        normalEquations (grid, params, mags, r, a, g);

    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        bool accepted = false;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            double m[5][5];
            double rhs[5];
            double step[5];
            for (int row = 0; row < 5; ++row)
            {
                for (int col = 0; col < 5; ++col)
                    m[row][col] = a[row][col];
                m[row][row] = a[row][row] + lambda * (a[row][row] + 1e-9);
                rhs[row] = g[row];
            }
            if (!solve5 (m, rhs, step))
            {
                lambda *= 10.0;
                continue;
            }

            Params trial;
            trial.b0 = params.b0 + step[0];
            trial.b1 = params.b1 + step[1];
            trial.b2 = params.b2 + step[2];
            trial.theta1 = clampTheta (params.theta1 + step[3]);
            trial.theta2 = clampTheta (params.theta2 + step[4]);
            mags.fill (grid, Section<V> (trial));
            const double cost = costOf<V, true> (grid, mags, rTrial, best);

            // cost - cost is 0 exactly when the cost is finite.
            if (cost - cost == 0.0 && cost < best)
            {
                params = trial;
                const double rho = (best - cost) / (best + 1e-30);
                lambda *= 0.3;
                if (rho < 1e-7)
                    return;
                double* const spare = r;
                r = rTrial;
                rTrial = spare;
                if (iteration + 1 < maxIterations)
                    normalEquations (grid, params, mags, r, a, g);
                lambda = lambda < 1e-9 ? 1e-9 : lambda;
                best = cost;
                accepted = true;
                break;
            }
            lambda *= 5.0;
        }
        if (!accepted)
            return;
    }
}

} // namespace

/** The iteration compiled for AVX2; only to be called where the processor has AVX2. */
void levenbergMarquardtAvx2 (const Grid& grid, Params& params, int maxIterations) noexcept;

} // namespace dsp::fit::kernels
