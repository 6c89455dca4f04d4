#include "mirrak/spectrum/SpectrumColumns.h"

#include "mirrak/spectrum/Analyser.h"

#include <algorithm>
#include <cmath>

namespace mirrak::spectrum
{

void reduceColumns (const Analyser& analyser, const float* trace, float* destination, int n, float minHz,
                    float maxHz) noexcept
{
    if (n <= 0)
        return;

    const int evenSize = analyser.size & ~1;
    const int lastBin = evenSize / 2;
    const double binHz = analyser.sampleRate / (double)evenSize;
    const double nyquist = analyser.sampleRate * 0.5;
    const double ratio = std::pow ((double)maxHz / (double)minHz, 1.0 / (double)n);

    double lo = minHz;
    for (int i = 0; i < n; ++i)
    {
        const double hi = lo * ratio;
        float value = floorDb;

        if (lo < nyquist)
        {
            const double a = lo / binHz;
            const double b = std::min (nyquist, hi) / binHz;
            auto kLo = (long)std::ceil (a);
            auto kHi = (long)std::floor (b);

            if (kHi < kLo)
            {
                // No bin centre inside the column: interpolate at its centre.
                const double pos = (a + b) * 0.5;
                const long i0 = std::max ((long)std::floor (pos), 0L);
                const long i1 = std::min (i0 + 1, (long)lastBin);
                value = trace[i0] + (trace[i1] - trace[i0]) * (float)(pos - (double)i0);
            }
            else
            {
                kLo = std::max (kLo, 1L);
                kHi = std::min (kHi, (long)lastBin);
                for (long k = kLo; k <= kHi; ++k)
                    value = std::max (value, trace[k]);
            }
        }

        destination[i] = value;
        lo = hi;
    }
}

namespace
{
// Centred moving average of 2 half + 1 columns in the power domain, cut at the ends.
void movingAveragePower (const float* source, float* destination, int n, int half, double* prefix) noexcept
{
    prefix[0] = 0.0;
    for (int i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + std::pow (10.0, (double)source[i] / 10.0);

    for (int i = 0; i < n; ++i)
    {
        const int lo = std::max (i - half, 0);
        const int hi = std::min (i + half, n - 1);
        const double mean = (prefix[hi + 1] - prefix[lo]) / (double)(hi - lo + 1);
        destination[i] = mean > 1.0e-12 ? (float)(10.0 * std::log10 (mean)) : floorDb;
    }
}
} // namespace

void smoothColumns (const float* source, float* destination, int n, float octaves, int fraction,
                    float* scratch, double* prefix) noexcept
{
    if (n <= 0)
        return;

    long width = 1;
    if (fraction > 0)
    {
        const float columnsPerStep = (float)n / octaves / (float)fraction * 0.5f;
        if (std::isfinite (columnsPerStep))
            width = std::max (std::lroundf (columnsPerStep), 1L);
    }

    if (width <= 1)
    {
        std::copy (source, source + n, destination);
        return;
    }

    const int half = (int)std::min (width / 2, (long)n);
    movingAveragePower (source, scratch, n, half, prefix);
    movingAveragePower (scratch, destination, n, half, prefix);
}

} // namespace mirrak::spectrum
