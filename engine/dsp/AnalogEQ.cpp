#include "engine/dsp/AnalogEQ.h"

#include "engine/dsp/FilterFit.h"
#include "numerics/Double2.h"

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

namespace
{

/** One section of both channels: coefficients broadcast, state of the left channel in lane 0
    and of the right channel in lane 1. */
struct StereoSection
{
    Double2 b0, b1, b2, a1, a2;
    Double2 s1, s2;
};

/** Frames per pass of the stereo path: the interleaved copy of a pass lives on the stack. */
constexpr int stereoFrames = 256;

/**
    Runs N sections in cascade over interleaved stereo frames, sample by sample, so that the N
    recurrences overlap in the pipeline. Each section rounds its output to single precision, as
    the block-by-block path does, so the results are the same bits.
*/
template <int N>
void runStereoSections (StereoSection* sections, float* frames, int numFrames) noexcept
{
    Double2 s1[N], s2[N];
    for (int k = 0; k < N; ++k)
    {
        s1[k] = sections[k].s1;
        s2[k] = sections[k].s2;
    }
    for (int i = 0; i < numFrames; ++i)
    {
        Double2 x = Double2::fromFloatPair (frames + 2 * i);
        Double2 y = x;
        for (int k = 0; k < N; ++k)
        {
            const StereoSection& c = sections[k];
            y = c.b0 * x + s1[k];
            s1[k] = c.b1 * x - c.a1 * y + s2[k];
            s2[k] = c.b2 * x - c.a2 * y;
            x = y.roundedToFloat();
        }
        y.toFloatPair (frames + 2 * i);
    }
    for (int k = 0; k < N; ++k)
    {
        sections[k].s1 = s1[k];
        sections[k].s2 = s2[k];
    }
}

} // namespace

void AnalogEQ::applyStereo (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    static constexpr int order[numBands] = {lowCut, lowBand, mid1, mid2, highBand, highCut};

    // The active sections in cascade order, both channels side by side.
    std::array<StereoSection, numBands * CascadedFilter::maxStages> sections;
    int count = 0;
    for (const int b : order)
    {
        if (bypass[(size_t)b])
            continue;
        const CascadedFilter& band = bands[(size_t)b];
        const int stages = std::min (band.numStages, CascadedFilter::maxStages);
        for (int k = 0; k < stages; ++k)
        {
            const BiquadSection& l = band.stages[0][(size_t)k];
            const BiquadSection& r = band.stages[1][(size_t)k];
            const BiquadCoeffs& c = l.coeffs;
            sections[(size_t)count++] = {Double2::broadcast (c.b0), Double2::broadcast (c.b1),
                                         Double2::broadcast (c.b2), Double2::broadcast (c.a1),
                                         Double2::broadcast (c.a2), Double2::make (l.s1, r.s1),
                                         Double2::make (l.s2, r.s2)};
        }
    }
    if (count == 0)
        return;

    // Passes of up to stereoFrames frames; within a pass, groups of up to four sections.
    float frames[2 * stereoFrames];
    for (int start = 0; start < numSamples; start += stereoFrames)
    {
        const int n = std::min (stereoFrames, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            frames[2 * i] = left[start + i];
            frames[2 * i + 1] = right[start + i];
        }
        for (int first = 0; first < count; first += 4)
        {
            StereoSection* group = sections.data() + first;
            switch (std::min (4, count - first))
            {
                case 1:
                    runStereoSections<1> (group, frames, n);
                    break;
                case 2:
                    runStereoSections<2> (group, frames, n);
                    break;
                case 3:
                    runStereoSections<3> (group, frames, n);
                    break;
                default:
                    runStereoSections<4> (group, frames, n);
                    break;
            }
        }
        for (int i = 0; i < n; ++i)
        {
            left[start + i] = frames[2 * i];
            right[start + i] = frames[2 * i + 1];
        }
    }

    // States back; a band whose state in one channel is not finite has that channel zeroed.
    int next = 0;
    for (const int b : order)
    {
        if (bypass[(size_t)b])
            continue;
        CascadedFilter& band = bands[(size_t)b];
        const int stages = std::min (band.numStages, CascadedFilter::maxStages);
        for (int k = 0; k < stages; ++k, ++next)
        {
            const StereoSection& s = sections[(size_t)next];
            auto& l = band.stages[0][(size_t)k];
            auto& r = band.stages[1][(size_t)k];
            l.s1 = s.s1.lane0();
            l.s2 = s.s2.lane0();
            r.s1 = s.s1.lane1();
            r.s2 = s.s2.lane1();
        }
        for (int set = 0; set < 2; ++set)
        {
            bool finite = true;
            for (int k = 0; k < stages; ++k)
                finite = finite && band.stages[(size_t)set][(size_t)k].isStateFinite();
            if (!finite)
                band.resetSet (set);
        }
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
