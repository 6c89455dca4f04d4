#include "AnalogEQ.h"

#include "FilterFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{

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
            stages[(size_t)k].processBlock (samples, numSamples);

        bool finite = true;
        for (int k = 0; k < count; ++k)
            finite = finite && stages[(size_t)k].isStateFinite();
        if (!finite)
            band.resetSet ((int)setIndex);
    }
}

void AnalogEQ::applySettings (const EqSettings& settings) noexcept
{
    for (int b = 0; b < numBands; ++b)
        setMode (b, settings.bands[(size_t)b].mode);

    designLowCut (settings.bands[lowCut]);
    designHighCut (settings.bands[highCut]);
    designLowBand (settings.bands[lowBand]);
    designMidBand (mid1, settings.bands[mid1]);
    designMidBand (mid2, settings.bands[mid2]);
    designHighBand (settings.bands[highBand]);

    for (size_t b = 0; b < numBands; ++b)
        bypass[b] = settings.bands[b].bypass;
}

std::array<double, 4> AnalogEQ::cutSectionQs (double q, int n) noexcept
{
    std::array<double, 4> qs{};
    if (n == 1)
    {
        qs[0] = std::max (q * q / 0.7071, 0.1);
        return qs;
    }
    for (int k = 0; k < n && k < 4; ++k)
        qs[(size_t)k] =
            std::max ((q / 0.7071) / (2.0 * std::sin ((2 * k + 1) * std::numbers::pi / (2 * n))), 0.1);
    return qs;
}

void AnalogEQ::designLowCut (const EqBandSettings& settings) noexcept
{
    const int n = std::clamp (settings.slope + 1, 1, CascadedFilter::maxStages);
    auto& band = bands[lowCut];
    band.numStages = n;
    const auto qs = cutSectionQs (settings.q, n);
    const double fc = std::min (cookbookLimit * rate, settings.freqHz);
    for (int k = 0; k < n; ++k)
        band.setStage (k, fit::cookbook ({fit::highPass, fc, qs[(size_t)k], 0.0}, rate));
}

bool AnalogEQ::designHighCut (const EqBandSettings& settings) noexcept
{
    const double f = settings.freqHz;
    const std::array<double, 5> key{f, settings.q, (double)settings.slope, 0.0, 0.0};
    if (hcCache.matches (key, rate))
        return false;
    hcCache.store (key, rate);
    ++designCount;

    const int n = std::clamp (settings.slope + 1, 1, CascadedFilter::maxStages);
    auto& band = bands[highCut];
    band.numStages = n;
    const auto qs = cutSectionQs (settings.q, n);
    std::array<BiquadCoeffs, 4> cookbook{}, fitted{};
    std::array<fit::Spec, 4> specs{};
    for (int k = 0; k < n; ++k)
    {
        cookbook[(size_t)k] =
            fit::cookbook ({fit::lowPass, std::min (cookbookLimit * rate, f), qs[(size_t)k], 0.0}, rate);
        specs[(size_t)k] = {fit::lowPass, f, qs[(size_t)k], 0.0};
    }

    bool useFit = false;
    if (f >= fitFromRate * rate)
    {
        std::array<BiquadCoeffs, 4> warm{};
        const bool haveWarm = hcFitted && hcFitSections == n;
        for (int k = 0; k < n && haveWarm; ++k)
            warm[(size_t)k] = band.stages[0][(size_t)k].coeffs;
        fit::designCascade (specs.data(), n, rate, haveWarm ? warm.data() : nullptr, fitted.data());
        useFit = std::all_of (fitted.begin(), fitted.begin() + n,
                              [] (const BiquadCoeffs& c) { return c.isStable(); });
    }
    for (int k = 0; k < n; ++k)
        band.setStage (k, useFit ? fitted[(size_t)k] : cookbook[(size_t)k]);
    hcFitted = useFit;
    hcFitSections = n;
    return true;
}

void AnalogEQ::designLowBand (const EqBandSettings& settings) noexcept
{
    auto& band = bands[lowBand];
    band.numStages = 1;
    const int type = settings.type;
    if (type >= 0 && type < (int)lowShelfDivisors.size())
        band.setStage (0, fit::cookbook ({fit::lowShelf, settings.freqHz,
                                          lowShelfDivisors[(size_t)type] / 2.0, settings.gainDb},
                                         rate));
}

bool AnalogEQ::designMidBand (Band index, const EqBandSettings& settings) noexcept
{
    auto& cache = index == mid1 ? mid1Cache : mid2Cache;
    auto& fitted = index == mid1 ? mid1Fitted : mid2Fitted;
    const std::array<double, 5> key{settings.freqHz, settings.gainDb, settings.q, (double)settings.type, 0.0};
    if (cache.matches (key, rate))
        return false;
    cache.store (key, rate);
    ++designCount;
    auto& band = bands[(size_t)index];
    band.numStages = 1;
    const auto warm = band.stages[0][0].coeffs;
    band.setStage (0, designBell (settings.freqHz, settings.gainDb, settings.q, (MidBandType)settings.type,
                                  warm, fitted));
    return true;
}

bool AnalogEQ::designHighBand (const EqBandSettings& settings) noexcept
{
    const double f = settings.freqHz, g = settings.gainDb;
    const int type = settings.type;
    const std::array<double, 5> key{f, g, (double)type, 0.0, 0.0};
    if (highCache.matches (key, rate))
        return false;
    highCache.store (key, rate);
    ++designCount;

    auto& band = bands[highBand];
    band.numStages = 1;
    const bool known = type >= 0 && type < (int)highShelfQs.size();
    const double shelfQ = known ? highShelfQs[(size_t)type] : 0.5;
    const auto cookbook =
        known ? fit::cookbook ({fit::highShelf, std::min (cookbookLimit * rate, f), shelfQ, g}, rate)
              : BiquadCoeffs{};
    auto section = cookbook;
    if (f < fitFromRate * rate)
    {
        highFitted = false;
    }
    else
    {
        const auto warm = band.stages[0][0].coeffs;
        const auto result = fit::design ({fit::highShelf, f, shelfQ, g}, rate, highFitted ? &warm : nullptr);
        highFitted = result.ok;
        if (result.ok)
            section = result.coeffs;
    }
    band.setStage (0, section);
    return true;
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
    const fit::Spec spec{fit::peak, std::min (freqHz, cookbookLimit * processingRate), qEff, gainDb};
    const BiquadCoeffs c = fit::cookbook (spec, processingRate);
    return c.isFinite() && c.isStable() ? c : BiquadCoeffs{};
}

BiquadCoeffs AnalogEQ::designBell (double freqHz, double gainDb, double q, MidBandType type,
                                   const BiquadCoeffs& warm, bool& fitted) const noexcept
{
    const double qEff = bellQ (gainDb, q, type);
    const BiquadCoeffs plain = cookbookBell (freqHz, gainDb, qEff, rate);
    if (freqHz < fitFromRate * rate)
    {
        fitted = false;
        return plain;
    }
    const fit::Spec spec{fit::peak, freqHz, qEff, gainDb};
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
