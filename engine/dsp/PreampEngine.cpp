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

/**
    Runs n stereo frames in chunks of `chunk`. A chunk whose inputs times their gains are all
    finite is handed to run (start, frames, outLeft, outRight), which returns whether every result
    is finite; then the results are kept. Otherwise, or for a chunk with a non-finite input, the
    state taken by save () before it is put back and the chunk runs again frame by frame through
    frame (i), which clears a channel where a frame demands it.
*/
template <int chunk, typename Save, typename Run, typename Frame>
void runStereoChunks (float* left, float* right, const float* sampleGains, int n, Save&& save, Run&& run,
                      Frame&& frame) noexcept
{
    float outLeft[chunk], outRight[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int frames = std::min (chunk, n - start);
        bool usable = true;
        for (int f = 0; f < frames; ++f)
        {
            const int i = start + f;
            const double g = (double)sampleGains[i];
            usable = usable && isFinite ((double)left[i] * g) && isFinite ((double)right[i] * g);
        }

        if (usable)
        {
            auto restore = save();
            if (run (start, frames, outLeft, outRight))
            {
                std::copy (outLeft, outLeft + frames, left + start);
                std::copy (outRight, outRight + frames, right + start);
                continue;
            }
            restore();
        }

        for (int f = 0; f < frames; ++f)
            frame (start + f);
    }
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
        if (stereo && handsOff (n))
            processCircuitOnTwoThreads (channels[0], channels[1], gains.data(), n);
        else if (stereo)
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

double PreampEngine::processNType (int c, double x, float g) noexcept
{
    const bool steady = steadyGain (c, g);
    return nType.process ((size_t)c, x, g, steady);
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

void PreampEngine::processFsfStereo (float* left, float* right, const float* sampleGains, int n,
                                     bool bandLimit) noexcept
{
    // A chunk of frames runs stage by stage: the first shaper of every frame, the first
    // anti-aliasing step frame after frame, the second shaper of every frame, then the second
    // step with the band-limiting pair. The shapers' evaluations are independent of each other
    // and overlap in the processor. A chunk with a non-finite input or result is run again frame
    // by frame from the state it started with, which clears a channel where a frame demands it.
    constexpr int chunk = 8;
    alignas (32) double u[2 * chunk], y1[2 * chunk], Y1[2 * chunk];
    alignas (32) double v[2 * chunk], y2[2 * chunk], Y2[2 * chunk], out[2 * chunk];
    Double2 steady[chunk];
    const auto save = [this]
    {
        return [this, modelBefore = fsf, gainBefore = prevGain, highPassBefore = limitHighPass,
                lowPassBefore = limitLowPass]() noexcept
        {
            fsf = modelBefore;
            prevGain = gainBefore;
            limitHighPass = highPassBefore;
            limitLowPass = lowPassBefore;
        };
    };
    const auto run = [&] (int start, int frames, float* outLeft, float* outRight) noexcept
    {
        // Lanes 2 f and 2 f + 1 hold frame f's left and right channel.
        for (int f = 0; f < frames; ++f)
        {
            const int i = start + f;
            const Double2 x = Double2::make ((double)left[i], (double)right[i]);
            (Double2::broadcast ((double)sampleGains[i]) * x).store (u + 2 * f);
        }
        FsfStaticModel::firstShapers (u, y1, Y1, 2 * frames, shaperInstructions);
        for (int f = 0; f < frames; ++f)
        {
            const float g = sampleGains[start + f];
            const bool steady0 = steadyGain (0, g);
            const bool steady1 = steadyGain (1, g);
            steady[f] = Double2::mask (steady0, steady1);
        }
        fsf.firstStageFrames (u, y1, Y1, steady, v, frames);
        FsfStaticModel::secondShapers (v, y2, Y2, 2 * frames, shaperInstructions);
        fsf.secondStageFrames (v, y2, Y2, steady, out, frames);
        for (int f = 0; f < frames; ++f)
        {
            const Double2 y = Double2::load (out + 2 * f);
            const double lanes[2]{y.lane0(), y.lane1()};
            float rounded[2];
            for (size_t c = 0; c < 2; ++c)
            {
                double w = lanes[c];
                if (bandLimit)
                {
                    w = (double)(float)w;
                    w = (double)(float)limitHighPass[c].process (w);
                    w = limitLowPass[c].process (w);
                }
                rounded[c] = (float)w;
                if (!isFinite ((double)rounded[c]))
                    return false;
            }
            outLeft[f] = rounded[0];
            outRight[f] = rounded[1];
        }
        return true;
    };
    runStereoChunks<chunk> (left, right, sampleGains, n, save, run,
                            [&] (int i) noexcept
                            {
                                left[i] = processStaticSample (0, left[i], sampleGains[i], bandLimit);
                                right[i] = processStaticSample (1, right[i], sampleGains[i], bandLimit);
                            });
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

void PreampEngine::processNTypeStereo (float* left, float* right, const float* sampleGains, int n) noexcept
{
    // Sample i - 1's loop 2 and sample i's loop 1 depend on disjoint state, so their four
    // Newton solves run as one set of lanes. A channel whose output i - 1 is not finite is
    // cleared, and its part of sample i is run again from the cleared state, as sample by sample.
    float* const io[2]{left, right};
    bool pending = false;     // loop 2 of sample i - 1 is still to run
    double pendingInput[2]{}; // its inputs
    bool pendingSteady[2]{};  // and the gain flags of sample i - 1
    for (int i = 0; i <= n; ++i)
    {
        const bool next = i < n;
        const float g = next ? sampleGains[i] : 1.0f;
        const bool usable =
            next && isFinite ((double)left[i] * (double)g) && isFinite ((double)right[i] * (double)g);
        if (!pending && !usable)
        {
            if (next) // a non-finite input: each channel sample by sample, which clears it
                for (int c = 0; c < 2; ++c)
                    io[c][i] = processStaticSample (c, io[c][i], g, false);
            continue;
        }

        bool steady[2]{};
        double x[4]{}, k[4], gain[4], legB[4], w[4];
        double dummy[2]{};
        double* state[4]{&dummy[0], &dummy[1], &nType.loop[0][1], &nType.loop[1][1]};
        const double kappa = NTypeStaticModel::kappa (g);
        for (size_t c = 0; c < 2; ++c)
        {
            if (usable)
            {
                steady[c] = steadyGain ((int)c, g);
                x[c] = nType.loop1Input (c, (double)io[c][i], g, steady[c]);
                state[c] = &nType.loop[c][0];
            }
            k[c] = kappa;
            gain[c] = NTypeStaticModel::loop1Gain;
            legB[c] = NTypeStaticModel::loop1LegB;
            x[2 + c] = pendingInput[c];
            k[2 + c] = NTypeStaticModel::loop2Feedback;
            gain[2 + c] = NTypeStaticModel::loop2Gain;
            legB[2 + c] = NTypeStaticModel::loop2LegB;
        }
        if (!pending)
            state[2] = &dummy[0], state[3] = &dummy[1];
        shaping::solveLoopLanes (x, k, gain, legB, state, w);

        bool cleared[2]{};
        if (pending)
            for (size_t c = 0; c < 2; ++c)
            {
                const auto v = (float)nType.output (c, w[2 + c], pendingSteady[c]);
                if (isFinite ((double)v))
                {
                    io[c][i - 1] = v;
                }
                else
                {
                    clearChannel ((int)c, typeNType);
                    io[c][i - 1] = 0.0f;
                    cleared[c] = true;
                }
            }

        pending = usable;
        if (!usable)
        {
            if (next)
                for (int c = 0; c < 2; ++c)
                    io[c][i] = processStaticSample (c, io[c][i], g, false);
            continue;
        }
        for (size_t c = 0; c < 2; ++c)
        {
            if (cleared[c])
            {
                steady[c] = steadyGain ((int)c, g);
                const double v = nType.loop1Input (c, (double)io[c][i], g, steady[c]);
                w[c] = shaping::solveLoop (v, kappa, NTypeStaticModel::loop1Gain, NTypeStaticModel::loop1LegB,
                                           nType.loop[c][0]);
            }
            pendingInput[c] = nType.loop2Input (c, w[c], steady[c]);
            pendingSteady[c] = steady[c];
        }
    }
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
    if (type == typeNType)
    {
        processNTypeStereo (left, right, sampleGains, n);
        return;
    }
    if (type == typeFsf)
    {
        processFsfStereo (left, right, sampleGains, n, circuitFallback);
        return;
    }
    const bool britPair = type == typeBrit || type < typeOff || type > typeAType;
    if (!britPair)
    {
        processStaticChannel (0, left, sampleGains, n, circuitFallback);
        processStaticChannel (1, right, sampleGains, n, circuitFallback);
        return;
    }
    const bool dcBlockers = type == typeBrit && circuitFallback;

    // A chunk of frames runs stage by stage: the legs of every frame side by side, the leg-pair
    // step frame after frame, the rail curves of every frame (four lanes to a register with
    // AVX2), each followed by its step over the frames. The curves' evaluations are independent
    // of each other and overlap in the processor. A chunk
    // with a non-finite input or result is run again frame by frame from the state it started
    // with, which clears a channel where a frame demands it.
    constexpr int chunk = BritStaticModel::maxFrames;
    const InstructionSet isa = shaperInstructions;
    BritStaticModel::FrameLegs legs[chunk];
    Double2 steady[chunk];
    // Frame f's channel c in lane 2 f + c.
    alignas (32) double u[2 * chunk]{}, y[2 * chunk]{}, Y[2 * chunk]{}, v[2 * chunk]{};
    const auto save = [this]
    {
        return [this, modelBefore = brit, gainBefore = prevGain]() noexcept
        {
            brit = modelBefore;
            prevGain = gainBefore;
        };
    };
    const auto run = [&] (int start, int frames, float* outLeft, float* outRight) noexcept
    {
        brit.solveFrames (left + start, right + start, sampleGains + start, frames, legs);
        for (int f = 0; f < frames; ++f)
        {
            const float g = sampleGains[start + f];
            const bool steady0 = steadyGain (0, g);
            const bool steady1 = steadyGain (1, g);
            steady[f] = Double2::mask (steady0, steady1);
            brit.legStagePair (legs[f], steady[f]).store (u + 2 * f);
        }
        BritStaticModel::railCurves (u, y, Y, 2 * frames, isa);
        brit.railStageFrames (1, u, y, Y, steady, v, frames);
        for (int f = 0; f < frames; ++f)
        {
            Double2 w = Double2::load (v + 2 * f);
            if (dcBlockers)
                w = brit.highPassPair (0, w);
            (Double2::broadcast (legs[f].gainAfter) * w).store (u + 2 * f);
        }
        BritStaticModel::railCurves (u, y, Y, 2 * frames, isa);
        brit.railStageFrames (2, u, y, Y, steady, v, frames);
        bool finite = true;
        for (int f = 0; f < frames; ++f)
        {
            Double2 w = Double2::load (v + 2 * f);
            if (dcBlockers)
            {
                w = brit.highPassPair (1, w);
                w = brit.highPassPair (2, w);
            }
            outLeft[f] = (float)w.lane0();
            outRight[f] = (float)w.lane1();
            finite = finite && isFinite ((double)outLeft[f]) && isFinite ((double)outRight[f]);
        }
        return finite;
    };
    runStereoChunks<chunk> (left, right, sampleGains, n, save, run,
                            [&] (int i) noexcept
                            {
                                left[i] = processStaticSample (0, left[i], sampleGains[i], circuitFallback);
                                right[i] = processStaticSample (1, right[i], sampleGains[i], circuitFallback);
                            });
}
} // namespace dsp
