#include "AnalogEQ.h"

#include "FilterFit.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

namespace
{

/** Runs a block through one section in transposed direct form II; state stays double, the
    output is rounded to single precision. */
void processStage (BiquadStage& stage, float* samples, int numSamples) noexcept
{
    const double b0 = stage.coeffs.b0, b1 = stage.coeffs.b1, b2 = stage.coeffs.b2;
    const double a1 = stage.coeffs.a1, a2 = stage.coeffs.a2;
    double s1 = stage.s1, s2 = stage.s2;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = (float)y;
    }
    stage.s1 = s1;
    stage.s2 = s2;
}

} // namespace

AnalogEQ::AnalogEQ() noexcept
{
    lastPublished = makeSnapshot();
    exchange.publish (lastPublished);
}

void AnalogEQ::prepare (double processingRate) noexcept
{
    rate = processingRate;
    reset();
}

void AnalogEQ::reset() noexcept
{
    for (auto& band : bands)
    {
        band.resetSet (0);
        band.resetSet (1);
    }
}

void AnalogEQ::setMode (int band, int mode) noexcept
{
    modes[(size_t)band] = mode;
    anyMidSide = std::any_of (modes.begin(), modes.end(), [] (int m) { return m != stereo; });
}

void AnalogEQ::applyChain (float* samples, int numSamples, int set, bool midPass) noexcept
{
    if (numSamples <= 0)
        return;
    static constexpr int order[numBands] = {lowCut, lowBand, mid1, mid2, highBand, highCut};
    const size_t setIndex = set == 0 ? 0 : 1;

    for (const int b : order)
    {
        if (bypass[(size_t)b])
            continue;
        const int mode = modes[(size_t)b];
        if ((midPass && mode == side) || (!midPass && mode == mid))
            continue;

        CascadedFilter& band = bands[(size_t)b];
        const int count = std::min (band.numStages, CascadedFilter::maxStages);
        if (count <= 0)
            continue;
        auto& stages = band.stages[setIndex];
        for (int k = 0; k < count; ++k)
            processStage (stages[(size_t)k], samples, numSamples);

        bool finite = true;
        for (int k = 0; k < count; ++k)
            finite = finite && std::isfinite (stages[(size_t)k].s1) && std::isfinite (stages[(size_t)k].s2);
        if (!finite)
            band.resetSet ((int)setIndex);
    }
}

double AnalogEQ::bellQ (double gainDb, double q, MidBandType type) noexcept
{
    switch (type)
    {
        case MidBandType::aType:
            return 0.9;
        case MidBandType::brit:
            return 1.2 * q;
        case MidBandType::nEq:
        default:
            return std::clamp (q + 0.15 * std::abs (gainDb), 0.3, 12.0);
    }
}

BiquadCoeffs AnalogEQ::cookbookBell (double freqHz, double gainDb, double qEff,
                                     double processingRate) noexcept
{
    // Above the Nyquist frequency the peaking section's alpha turns negative and its poles leave
    // the unit circle; 0.49 rate keeps it stable like the other bands.
    const fit::Spec spec{2, std::min (freqHz, 0.49 * processingRate), qEff, gainDb};
    const BiquadCoeffs c = fit::cookbook (spec, processingRate);
    return c.isFinite() && c.isStable() ? c : BiquadCoeffs{};
}

BiquadCoeffs AnalogEQ::designBell (double freqHz, double gainDb, double q, MidBandType type,
                                   const BiquadCoeffs& warm, bool& fitted) const noexcept
{
    const double qEff = bellQ (gainDb, q, type);
    const BiquadCoeffs plain = cookbookBell (freqHz, gainDb, qEff, rate);
    if (freqHz < 0.1 * rate)
    {
        fitted = false;
        return plain;
    }
    const fit::Spec spec{2, freqHz, qEff, gainDb};
    const BiquadCoeffs warmCopy = warm;
    const fit::Result result = fit::design (spec, rate, fitted ? &warmCopy : nullptr);
    fitted = result.ok;
    return result.ok ? result.coeffs : plain;
}

EqSnapshot AnalogEQ::makeSnapshot() const noexcept
{
    EqSnapshot s;
    s.rate = rate;
    for (size_t b = 0; b < numBands; ++b)
    {
        s.bypass[b] = bypass[b];
        s.numStages[b] = bands[b].numStages;
        for (size_t k = 0; k < CascadedFilter::maxStages; ++k)
            s.coeffs[b][k] = bands[b].stages[0][k].coeffs;
    }
    return s;
}

bool AnalogEQ::publishSnapshot() noexcept
{
    const EqSnapshot current = makeSnapshot();
    if (current == lastPublished)
        return false;
    lastPublished = current;
    exchange.publish (current);
    return true;
}

std::complex<double> AnalogEQ::getMagnitudeResponse (double freqHz) const noexcept
{
    return exchange.read().response (freqHz);
}

} // namespace dsp
