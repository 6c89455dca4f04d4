#pragma once

#include "numerics/Double2.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
/**
    Memory of one anti-aliased static stage of one channel, and the anti-aliasing step itself.

    A stage with input u, plain output y(u), antiderivative Y(u) and small-signal slope D is split
    into its linear part v = D u and the residual r = y - v. The linear part runs through the
    half-sample allpass lin[n] = v[n-1] + (v[n] - lin[n-1]) / 3 (magnitude 1 at every frequency);
    the residual is averaged with its antiderivative R = Y - D u^2 / 2 (first-order antiderivative
    anti-aliasing). A stage that compresses strongly blends towards the plain first-order average
    of y, with weight w = k^8 / (k^8 + 0.3^8), k = 1 - y / v.
*/
struct AdaaStageState
{
    double uPrev = 0.0;        ///< stage input of the previous sample
    double integralPrev = 0.0; ///< residual antiderivative at uPrev
    double residualPrev = 0.0; ///< residual at uPrev
    double linearPrev = 0.0;   ///< linear part of the previous sample (allpass input memory)
    double delayedPrev = 0.0;  ///< previous output of the half-sample allpass
    bool primed = false;       ///< the fields above hold a previous sample

    /** Clears every field; the next sample is passed through plainly and primes the stage. */
    void reset() noexcept { *this = AdaaStageState{}; }

    /**
        Runs one sample through the step and returns the anti-aliased stage output.

        @param u       stage input
        @param y       plain stage output y(u)
        @param Y       antiderivative Y(u)
        @param D       small-signal slope of the stage
        @param steady  the gain did not move this sample (|g - gPrev| <= 1e-6 g)
    */
    double process (double u, double y, double Y, double D, bool steady) noexcept
    {
        const double v = D * u;
        const double r = y - v;
        const double R = Y - D * u * u * 0.5;

        const double a = primed ? linearPrev : v;
        const double b = primed ? delayedPrev : v;
        const double lin = a + (v - b) / 3.0;
        linearPrev = v;
        delayedPrev = lin;

        double out = r + lin;
        if (steady && primed && std::abs (u - uPrev) > 1e-5)
        {
            double m = (R - integralPrev) / (u - uPrev);

            // A quotient outside the band of the two adjacent residuals is cancellation noise.
            const double lo = std::min (r, residualPrev);
            const double hi = std::max (r, residualPrev);
            const double band = (hi - lo) + 1e-6 * (std::abs (r) + 1.0);
            if (m > hi + band || m < lo - band)
                m = r;

            const double k = std::abs (u) > 1e-9 ? 1.0 - y / v : 0.0;
            const double k2 = k * k;
            const double k4 = k2 * k2;
            const double k8 = k4 * k4;
            const double w = k8 / (k8 + 6.561e-5); // 0.3^8

            out = m + lin + w * (D * (u + uPrev) * 0.5 - lin);
        }

        uPrev = u;
        integralPrev = R;
        residualPrev = r;
        primed = true;
        return out;
    }
};

/**
    AdaaStageState::process for two stages (the same stage of two channels) over `frames`
    successive frames: frame f's u, y and Y in lanes 2 f (stage s0) and 2 f + 1 (stage s1) of the
    arrays, its output written to the same lanes of `out`, its lane mask in steady[f]. The two
    stages' memory stays in registers from frame to frame; every lane performs the operations of
    the scalar step in the same order, so each stage ends with the bits the scalar step gives it.
*/
inline void processAdaaFrames (AdaaStageState& s0, AdaaStageState& s1, const double* u, const double* y,
                               const double* Y, Double2 D, const Double2* steady, double* out,
                               int frames) noexcept
{
    if (frames <= 0)
        return;
    const auto c = [] (double v) { return Double2::broadcast (v); };
    Double2 isPrimed = Double2::mask (s0.primed, s1.primed);
    Double2 uPrev = Double2::make (s0.uPrev, s1.uPrev);
    Double2 integralPrev = Double2::make (s0.integralPrev, s1.integralPrev);
    Double2 residualPrev = Double2::make (s0.residualPrev, s1.residualPrev);
    Double2 linearPrev = Double2::make (s0.linearPrev, s1.linearPrev);
    Double2 delayedPrev = Double2::make (s0.delayedPrev, s1.delayedPrev);
    const Double2 primed = Double2::mask (true, true);

    for (int f = 0; f < frames; ++f)
    {
        const Double2 uf = Double2::load (u + 2 * f), yf = Double2::load (y + 2 * f);
        const Double2 v = D * uf;
        const Double2 r = yf - v;
        const Double2 R = Double2::load (Y + 2 * f) - D * uf * uf * c (0.5);

        const Double2 a = select (isPrimed, linearPrev, v);
        const Double2 b = select (isPrimed, delayedPrev, v);
        const Double2 lin = a + (v - b) / c (3.0);

        Double2 result = r + lin;
        const Double2 averaged = bitAnd (bitAnd (steady[f], isPrimed), lessThan (c (1e-5), abs (uf - uPrev)));
        if (anyLane (averaged))
        {
            Double2 m = (R - integralPrev) / (uf - uPrev);
            const Double2 lo = min (r, residualPrev);
            const Double2 hi = max (r, residualPrev);
            const Double2 band = (hi - lo) + c (1e-6) * (abs (r) + c (1.0));
            m = select (bitOr (lessThan (hi + band, m), lessThan (m, lo - band)), r, m);

            const Double2 k = select (lessThan (c (1e-9), abs (uf)), c (1.0) - yf / v, c (0.0));
            const Double2 k2 = k * k;
            const Double2 k4 = k2 * k2;
            const Double2 k8 = k4 * k4;
            const Double2 w = k8 / (k8 + c (6.561e-5));
            result = select (averaged, m + lin + w * (D * (uf + uPrev) * c (0.5) - lin), result);
        }
        result.store (out + 2 * f);

        uPrev = uf;
        integralPrev = R;
        residualPrev = r;
        linearPrev = v;
        delayedPrev = lin;
        isPrimed = primed;
    }

    s0.uPrev = uPrev.lane0();
    s1.uPrev = uPrev.lane1();
    s0.integralPrev = integralPrev.lane0();
    s1.integralPrev = integralPrev.lane1();
    s0.residualPrev = residualPrev.lane0();
    s1.residualPrev = residualPrev.lane1();
    s0.linearPrev = linearPrev.lane0();
    s1.linearPrev = linearPrev.lane1();
    s0.delayedPrev = delayedPrev.lane0();
    s1.delayedPrev = delayedPrev.lane1();
    s0.primed = s1.primed = true;
}

/**
    AdaaStageState::process for two stages at once, lane 0 on s0 and lane 1 on s1 (the same stage
    of two channels): processAdaaFrames over one frame. Every lane performs the operations of the
    scalar step in the same order, so each stage ends with the bits the scalar step gives it;
    `steady` is a lane mask.
*/
inline Double2 processAdaaPair (AdaaStageState& s0, AdaaStageState& s1, Double2 u, Double2 y, Double2 Y,
                                Double2 D, Double2 steady) noexcept
{
    alignas (16) double uv[2], yv[2], Yv[2], out[2];
    u.store (uv);
    y.store (yv);
    Y.store (Yv);
    processAdaaFrames (s0, s1, uv, yv, Yv, D, &steady, out, 1);
    return Double2::load (out);
}
} // namespace dsp
