#pragma once

#include "bench/GaussianNoise.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

/** Pink noise from white, one sample at a time: a sum of seven one-pole low-passes whose slopes
    add up to -3 dB per octave within 0.05 dB from 10 Hz to the Nyquist frequency at 48 kHz (the
    pole radii and weights of a widely published design). Unit white noise in gives about 3.2 RMS
    out; callers scale to the level they need. */
class PinkFilter
{
public:
    double process (double w) noexcept
    {
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        return pink;
    }

private:
    std::array<double, 7> b{};
};

/** length samples of pink noise at rmsDbfs RMS (exactly, over the samples): Gaussian white noise
    drawn from source through PinkFilter. */
inline std::vector<float> pinkNoise (GaussianNoise& source, std::size_t length, double rmsDbfs)
{
    std::vector<float> white (length), pink (length);
    source.fill (white, 1.0);
    PinkFilter filter;
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const double p = filter.process (white[i]);
        pink[i] = (float)p;
        sumSquares += p * p;
    }
    const double scale = std::pow (10.0, rmsDbfs / 20.0) / std::sqrt (sumSquares / (double)length);
    for (auto& x : pink)
        x = (float)(scale * x);
    return pink;
}
