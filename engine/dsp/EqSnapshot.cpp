/*
 * Evaluates the equaliser curve from a snapshot alone, one frequency per call, by multiplying
 * section responses.
 */
#include "engine/dsp/EqSnapshot.h"

#include <algorithm>

namespace dsp
{

std::complex<double> EqSnapshot::response (double freqHz) const noexcept
{
    const double f = freqHz / rate;
    std::complex<double> h (1.0, 0.0);
    for (int band = 0; band < numBands; ++band)
    {
        if (bypass[(size_t)band])
            continue;
        // A count outside 0 to 4 would index past the coefficient array.
        const int count = std::clamp (numStages[(size_t)band], 0, maxStages);
        for (int k = 0; k < count; ++k)
            h *= coeffs[(size_t)band][(size_t)k].response (f);
    }
    return h;
}

} // namespace dsp
