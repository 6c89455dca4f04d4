#include "engine/dsp/PreampEngine.h"

#include "engine/dsp/FilterFit.h"
#include "engine/dsp/RailTable.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
inline bool isFinite (double v) noexcept
{
    return std::isfinite (v);
}
} // namespace

//==================================================================================================
void PreampEngine::prepare (double processingRate)
{
    adaa::railTable();
    setProcessingRate (processingRate);
    reset();
    gains.clear();
}

void PreampEngine::prepare (double processingRate, int maximumBlockSamples)
{
    prepare (processingRate);
    gains.reserve ((size_t)std::max (maximumBlockSamples, 1));
    prepareCircuits();
}

void PreampEngine::reset() noexcept
{
    gainSmoothed = 1.0f;
    lastType = -1;
    lastHq = false;
}

void PreampEngine::process (float* const* channels, int numChannels, int n) noexcept
{
    if (bypass)
        return;

    // Per-sample gains: a 40 ms one-pole towards the pad-plus-gain target.
    if ((int)gains.size() < n)
        gains.resize ((size_t)n);
    const float target = (float)std::pow (10.0, (double)gainDb * 0.05);
    float smoothed = gainSmoothed;
    for (int i = 0; i < n; ++i)
    {
        smoothed = smoothed + (target - smoothed) * gainCoef;
        gains[(size_t)i] = smoothed;
    }
    gainSmoothed = smoothed;

    if (hq != lastHq || type != lastType)
    {
        lastHq = hq;
        lastType = type;
        runStaticChangeActions();
        if (hasCircuit (type))
            prepareCircuitGrade (type);
    }

    const bool stereo = numChannels >= 2;
    if (hq && circuitRuns (type))
    {
        if (stereo)
            processCircuitStereo (channels[0], channels[1], gains.data(), n);
        else
            processCircuitChannel (0, channels[0], gains.data(), n);
        return;
    }
    if (stereo)
        processStaticStereo (channels[0], channels[1], gains.data(), n, hq);
    else
        processStaticChannel (0, channels[0], gains.data(), n, hq);
}

void PreampEngine::setProcessingRate (double newRate) noexcept
{
    rate = newRate;
    gainCoef = 1.0f - (float)std::exp (-1.0 / (0.04 * newRate));
    nType.setRate (newRate);
    lastType = -1;
}

void PreampEngine::runStaticChangeActions() noexcept
{
    prevGain = {-1.0, -1.0};
    brit.unprime();
    nType.unprime();
    fsf.unprime();
    aType.unprime();

    // Cookbook sections with Q = 0.7071 (alpha = sin w / 1.4142, Butterworth).
    auto designLimitPair = [this] (double lowHz, double highHz)
    {
        const double top = std::min (0.49 * rate, highHz);
        const auto highPass = fit::cookbook ({fit::highPass, lowHz, limitPairQ, 0.0}, rate);
        const auto lowPass = fit::cookbook ({fit::lowPass, top, limitPairQ, 0.0}, rate);
        for (size_t c = 0; c < 2; ++c)
        {
            limitHighPass[c].setCoeffs (highPass);
            limitLowPass[c].setCoeffs (lowPass);
        }
    };

    switch (type)
    {
        case typeBrit:
            brit.restart (rate);
            break;
        case typeNType:
            nType.restart();
            break;
        case typeAType:
            break;
        case typeFsf:
            designLimitPair (15.0, 24000.0);
            break;
        default:
            designLimitPair (22.0, 22000.0);
            break;
    }

    if (hasCircuit (type))
        subRate = std::max (1, (int)std::lround (rate / preampCircuitRate));
}

//==================================================================================================
bool PreampEngine::steadyGain (int c, float g) noexcept
{
    const double gd = (double)g;
    const bool steady = std::abs (gd - prevGain[(size_t)c]) <= 1e-6 * gd;
    prevGain[(size_t)c] = gd;
    return steady;
}

double PreampEngine::processBrit (int c, double x, float g, bool dcBlockers) noexcept
{
    const bool steady = steadyGain (c, g);
    return brit.process ((size_t)c, x, g, steady, dcBlockers);
}

void PreampEngine::processBritPair (double x0, double x1, float g, bool dcBlockers, double (&y)[2]) noexcept
{
    const bool steady[2]{steadyGain (0, g), steadyGain (1, g)};
    brit.processPair (x0, x1, g, steady, dcBlockers, y);
}

double PreampEngine::processNType (int c, double x, float g) noexcept
{
    const bool steady = steadyGain (c, g);
    return nType.process ((size_t)c, x, g, steady);
}

void PreampEngine::processNTypePair (double x0, double x1, float g, double (&y)[2]) noexcept
{
    const bool steady[2]{steadyGain (0, g), steadyGain (1, g)};
    nType.processPair (x0, x1, g, steady, y);
}

double PreampEngine::processFsf (int c, double x, float g, bool bandLimit) noexcept
{
    const bool steady = steadyGain (c, g);
    double y = fsf.process ((size_t)c, x, g, steady);
    if (bandLimit)
    {
        y = (double)(float)y;
        y = (double)(float)limitHighPass[(size_t)c].process (y);
        y = limitLowPass[(size_t)c].process (y);
    }
    return y;
}

double PreampEngine::processAType (int c, double x, float g) noexcept
{
    const bool steady = steadyGain (c, g);
    return aType.process ((size_t)c, x, g, steady);
}

double PreampEngine::processOff (int c, float x, float g, bool bandLimit) noexcept
{
    const float xg = x * g;
    if (!bandLimit)
        return (double)xg;
    const float hp = (float)limitHighPass[(size_t)c].process ((double)xg);
    return (double)(float)limitLowPass[(size_t)c].process ((double)hp);
}

//==================================================================================================
void PreampEngine::clearChannel (int c, int forType) noexcept
{
    const auto ch = (size_t)c;
    prevGain[ch] = -1.0;
    switch (forType)
    {
        case typeOff:
            break;
        case typeNType:
            nType.clearChannel (ch);
            return;
        case typeFsf:
            fsf.clearChannel (ch);
            break;
        case typeAType:
            aType.clearChannel (ch);
            return;
        default:
            brit.clearChannel (ch);
            return;
    }
    limitHighPass[ch].reset();
    limitLowPass[ch].reset();
}

float PreampEngine::processStaticSample (int c, float x, float g, bool circuitFallback) noexcept
{
    if (type == typeOff && !circuitFallback)
        return x * g; // a plain product; it has no state to protect

    if (!isFinite ((double)x * (double)g))
    {
        clearChannel (c, type);
        return 0.0f;
    }

    double y;
    switch (type)
    {
        case typeOff:
            y = processOff (c, x, g, true);
            break;
        case typeNType:
            y = processNType (c, (double)x, g);
            break;
        case typeFsf:
            y = processFsf (c, (double)x, g, circuitFallback);
            break;
        case typeAType:
            y = processAType (c, (double)x, g);
            break;
        case typeBrit:
            y = processBrit (c, (double)x, g, circuitFallback);
            break;
        default:
            y = processBrit (c, (double)x, g, false);
            break;
    }

    // A result that overflows single precision, or any state it has poisoned, must not stay:
    // clear the chain's channel and continue.
    const auto out = (float)y;
    if (!isFinite ((double)out))
    {
        clearChannel (c, type);
        return 0.0f;
    }
    return out;
}

void PreampEngine::processStaticChannel (int c, float* samples, const float* sampleGains, int n,
                                         bool circuitFallback) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = processStaticSample (c, samples[i], sampleGains[i], circuitFallback);
}
void PreampEngine::processStaticStereo (float* left, float* right, const float* sampleGains, int n,
                                        bool circuitFallback) noexcept
{
    const bool nTypePair = type == typeNType;
    const bool britPair = type == typeBrit || type < typeOff || type > typeAType;
    if (!nTypePair && !britPair)
    {
        processStaticChannel (0, left, sampleGains, n, circuitFallback);
        processStaticChannel (1, right, sampleGains, n, circuitFallback);
        return;
    }
    const bool dcBlockers = type == typeBrit && circuitFallback;

    for (int i = 0; i < n; ++i)
    {
        const float g = sampleGains[i];
        if (!isFinite ((double)left[i] * (double)g) || !isFinite ((double)right[i] * (double)g))
        {
            left[i] = processStaticSample (0, left[i], g, circuitFallback);
            right[i] = processStaticSample (1, right[i], g, circuitFallback);
            continue;
        }
        double y[2];
        if (nTypePair)
            processNTypePair ((double)left[i], (double)right[i], g, y);
        else
            processBritPair ((double)left[i], (double)right[i], g, dcBlockers, y);
        float* out[2]{left + i, right + i};
        for (int c = 0; c < 2; ++c)
        {
            const auto v = (float)y[c];
            if (isFinite ((double)v))
            {
                *out[c] = v;
            }
            else
            {
                clearChannel (c, type);
                *out[c] = 0.0f;
            }
        }
    }
}
} // namespace dsp
