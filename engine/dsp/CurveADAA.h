#pragma once

#include "engine/dsp/IntegratedCurve.h"

namespace dsp
{
/**
    First-order antiderivative anti-aliasing of one clipper of one channel, over an
    IntegratedCurve. It returns x + ADAA(y - x): the identity passes undelayed and only the
    clipper's deviation from it is averaged between successive samples.
*/
struct CurveADAA
{
    bool primed = false;
    double xPrev = 0.0;
    double yPrev = 0.0;
    double integralPrev = 0.0;
    int segmentPrev = 0;

    /** Forgets the previous sample; the next one returns the plain curve value. */
    void reset() noexcept { *this = CurveADAA{}; }

    /** One sample; updates the memory. The result is limited to four times the curve's end values. */
    double process (double x, const IntegratedCurve& curve) noexcept;

    /** Value, antiderivative and segment of the curve at x (-1 below -64, 2048 above 64). */
    static void evaluate (const IntegratedCurve& curve, double x, double& value, double& integral,
                          int& segment) noexcept;
};
} // namespace dsp
