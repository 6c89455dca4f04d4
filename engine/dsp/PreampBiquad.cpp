#include "PreampBiquad.h"

#include <cmath>
#include <numbers>

namespace dsp
{
// alpha = sin(w) / 1.4142 is the cookbook's sin(w) / (2 Q) with Q = 1 / 1.4142 (Butterworth).
void PreampBiquad::designHighPass (double freqHz, double rate) noexcept
{
    const double w = 2.0 * std::numbers::pi * freqHz / rate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / 1.4142;
    const double a0 = 1.0 + alpha;
    b0 = (1.0 + cw) / 2.0 / a0;
    b1 = -(1.0 + cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
    reset();
}

void PreampBiquad::designLowPass (double freqHz, double rate) noexcept
{
    const double w = 2.0 * std::numbers::pi * freqHz / rate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / 1.4142;
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - cw) / 2.0 / a0;
    b1 = (1.0 - cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
    reset();
}
} // namespace dsp
