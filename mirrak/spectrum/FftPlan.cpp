#include "mirrak/spectrum/FftPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirrak::spectrum
{

void FftPlan::prepare (int size)
{
    n = size;
    half = size / 2;
    const int m = half;

    int bits = 0;
    while ((1 << bits) < m)
        ++bits;

    bitReverse.assign ((std::size_t)std::max (m, 0), 0);
    for (int j = 0; j < m; ++j)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((j >> b) & 1) << (bits - 1 - b);
        bitReverse[(std::size_t)j] = r;
    }

    const int twiddles = std::max (m / 2, 1);
    twiddleCos.resize ((std::size_t)twiddles);
    twiddleSin.resize ((std::size_t)twiddles);
    for (int k = 0; k < twiddles; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * (double)k / (double)m;
        twiddleCos[(std::size_t)k] = (float)std::cos (angle);
        twiddleSin[(std::size_t)k] = (float)std::sin (angle);
    }

    splitCos.resize ((std::size_t)m + 1);
    splitSin.resize ((std::size_t)m + 1);
    for (int k = 0; k <= m; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * (double)k / (double)size;
        splitCos[(std::size_t)k] = (float)std::cos (angle);
        splitSin[(std::size_t)k] = (float)std::sin (angle);
    }

    re.assign ((std::size_t)m, 0.0f);
    im.assign ((std::size_t)m, 0.0f);
}

void FftPlan::perform (const float* input, float* outRe, float* outIm) noexcept
{
    const int m = half;
    if (m < 1)
        return;

    float* zr = re.data();
    float* zi = im.data();
    const int* rev = bitReverse.data();

    // Pack: z[j] = x[2j] + i x[2j+1], stored in bit-reversed order.
    for (int j = 0; j < m; ++j)
    {
        zr[rev[j]] = input[2 * j];
        zi[rev[j]] = input[2 * j + 1];
    }

    // Decimation-in-time butterflies: t = w z[s+k+h]; z[s+k+h] = z[s+k] - t; z[s+k] += t.
    const float* wc = twiddleCos.data();
    const float* ws = twiddleSin.data();
    for (int len = 2; len <= m; len *= 2)
    {
        const int stride = m / len;
        const int h = len / 2;
        for (int s = 0; s < m; s += len)
        {
            for (int k = 0; k < h; ++k)
            {
                const float c = wc[k * stride];
                const float sn = ws[k * stride];
                const int a = s + k;
                const int b = a + h;
                const float tr = c * zr[b] - sn * zi[b];
                const float ti = c * zi[b] + sn * zr[b];
                zr[b] = zr[a] - tr;
                zi[b] = zi[a] - ti;
                zr[a] += tr;
                zi[a] += ti;
            }
        }
    }

    // Split into the real input's bins: with P = z[k mod m], Q = z[(m - k) mod m],
    // E = (P + conj Q) / 2 and O = (P - conj Q) / (2i), X[k] = E + e^(-2 pi i k / n) O.
    const float* sc = splitCos.data();
    const float* ss = splitSin.data();
    for (int k = 0; k <= m; ++k)
    {
        const int p = k == m ? 0 : k;
        const int q = k == 0 ? 0 : m - k;
        const float pr = zr[p], pi = zi[p], qr = zr[q], qi = zi[q];
        const float c = sc[k], s = ss[k];
        const float sumRe = (pr + qr) * 0.5f, sumIm = (pi + qi) * 0.5f;
        const float diffRe = (pr - qr) * 0.5f, diffIm = (pi - qi) * 0.5f;
        outRe[k] = sumRe + c * sumIm + s * diffRe;
        outIm[k] = diffIm + s * sumIm - c * diffRe;
    }
}

} // namespace mirrak::spectrum
