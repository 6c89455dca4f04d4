// The circuit grade of the preamp engine: preparation of the eight circuits, the per-type
// preparation run by the change actions, and the per-sample path with its sub-rate resampling.
#include "engine/dsp/PreampEngine.h"

#include "circuit/CircuitPreparation.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

namespace
{
/** The eight circuits built, brought to their operating points at 96 kHz and calibrated, with
    their ready flags. The result depends on nothing but the netlists, so it is made once per
    process (thread-safe) and every engine takes a copy: circuits are wired by index and copy
    as values. */
struct PreparedCircuits
{
    std::array<NTypeCircuit, 2> nType{};
    std::array<BritCircuit, 2> brit{};
    std::array<FsfCircuit, 2> fsf{};
    std::array<ATypeCircuit, 2> aType{};
    std::array<bool, 4> ready{};

    PreparedCircuits()
    {
        // Type by type, in the order N-Type, Brit, FSF, A-Type.
        ready[circuitIndex (PreampEngine::typeNType)] = prepareCircuitPair (nType[0], nType[1]);
        ready[circuitIndex (PreampEngine::typeBrit)] = prepareCircuitPair (brit[0], brit[1]);
        ready[circuitIndex (PreampEngine::typeFsf)] = prepareCircuitPair (fsf[0], fsf[1]);
        ready[circuitIndex (PreampEngine::typeAType)] = prepareCircuitPair (aType[0], aType[1]);
    }
};

const PreparedCircuits& preparedCircuits()
{
    static const PreparedCircuits prepared;
    return prepared;
}
} // namespace

void PreampEngine::prepareCircuits()
{
    if (circuitsBuilt)
        return;
    const auto& prepared = preparedCircuits();
    nTypeCircuits = prepared.nType;
    britCircuits = prepared.brit;
    fsfCircuits = prepared.fsf;
    aTypeCircuits = prepared.aType;
    circuitReady = prepared.ready;
    circuitsBuilt = true;
}

void PreampEngine::prepareCircuitGrade (int forType) noexcept
{
    subRate = std::max (1, (int)std::lround (rate / preampCircuitRate));
    const double circuitRate = rate / subRate;

    if (circuitRuns (forType))
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            switch (forType)
            {
                case typeNType:
                    nTypeCircuits[ch].restoreDc (circuitRate);
                    break;
                case typeBrit:
                    britCircuits[ch].restoreDc (circuitRate);
                    break;
                case typeFsf:
                    fsfCircuits[ch].restoreDc (circuitRate);
                    break;
                case typeAType:
                    aTypeCircuits[ch].restoreDc (circuitRate);
                    break;
                default:
                    break;
            }
        }
    }

    const double fc = std::min (0.49 * rate, 0.4 * circuitRate);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        decimators[ch].design (fc, rate);
        interpolators[ch].design (fc, rate);
        subPhase[ch] = 0;
        driveCache[ch] = 0.0;
    }
}

namespace
{
// One processing-rate sample of one channel at a sub-rate above 1: the circuit runs on every
// sub-th sample of the band-limited signal; its output is zero-stuffed, scaled by sub and
// smoothed back to the processing rate.
template <typename Circuit>
float subRateSample (PreampEngine& engine, Circuit& circuit, size_t ch, double xin, double gain,
                     int& phase) noexcept
{
    auto& decimator = engine.decimators[ch];
    auto& interpolator = engine.interpolators[ch];
    if (!std::isfinite (xin))
    {
        // Keep the filters clean: restart the circuit and the resampling grid.
        engine.stepCircuit (circuit, ch, xin, gain);
        decimator.reset();
        interpolator.reset();
        phase = 0;
        return 0.0f;
    }
    const double d = decimator.process (xin);
    const double u = phase == 0 ? engine.subRate * engine.stepCircuit (circuit, ch, d, gain) : 0.0;
    if (++phase == engine.subRate)
        phase = 0;
    return (float)interpolator.process (u);
}

template <typename Circuit>
void runCircuit (PreampEngine& engine, Circuit& circuit, size_t ch, float* s, const float* g, int n) noexcept
{
    if (engine.subRate == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const double xin = (double)std::min (g[i], 1.0f) * (double)s[i];
            s[i] = (float)engine.stepCircuit (circuit, ch, xin, (double)g[i]);
        }
        return;
    }

    int phase = engine.subPhase[ch];
    for (int i = 0; i < n; ++i)
        s[i] = subRateSample (engine, circuit, ch, (double)std::min (g[i], 1.0f) * (double)s[i], (double)g[i],
                              phase);
    engine.subPhase[ch] = phase;
}

// runCircuit() of both channels, sample by sample, the circuits stepped as a pair where both
// run on the same grid.
template <typename Circuit>
void runCircuitPair (PreampEngine& engine, Circuit& left, Circuit& right, float* sl, float* sr,
                     const float* g, int n) noexcept
{
    if (engine.subRate == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const double gain = (double)g[i];
            const double scale = (double)std::min (g[i], 1.0f);
            double yl = 0.0, yr = 0.0;
            engine.stepCircuitPair (left, right, scale * (double)sl[i], scale * (double)sr[i], gain, yl, yr);
            sl[i] = (float)yl;
            sr[i] = (float)yr;
        }
        return;
    }

    const int sub = engine.subRate;
    int phaseL = engine.subPhase[0], phaseR = engine.subPhase[1];
    for (int i = 0; i < n; ++i)
    {
        const double gain = (double)g[i];
        const double scale = (double)std::min (g[i], 1.0f);
        const double xl = scale * (double)sl[i], xr = scale * (double)sr[i];
        if (phaseL != phaseR || !std::isfinite (xl) || !std::isfinite (xr))
        {
            PreampEngine::separateTwins (left, right);
            sl[i] = subRateSample (engine, left, 0, xl, gain, phaseL);
            sr[i] = subRateSample (engine, right, 1, xr, gain, phaseR);
            continue;
        }
        const double dl = engine.decimators[0].process (xl);
        const double dr = engine.decimators[1].process (xr);
        double ul = 0.0, ur = 0.0;
        if (phaseL == 0)
        {
            engine.stepCircuitPair (left, right, dl, dr, gain, ul, ur);
            ul *= sub;
            ur *= sub;
        }
        if (++phaseL == sub)
            phaseL = 0;
        phaseR = phaseL;
        sl[i] = (float)engine.interpolators[0].process (ul);
        sr[i] = (float)engine.interpolators[1].process (ur);
    }
    engine.subPhase[0] = phaseL;
    engine.subPhase[1] = phaseR;
}
} // namespace

void PreampEngine::processCircuitChannel (int c, float* samples, const float* sampleGains, int n) noexcept
{
    const auto ch = (size_t)std::clamp (c, 0, 1);
    switch (type)
    {
        case typeNType:
            runCircuit (*this, nTypeCircuits[ch], ch, samples, sampleGains, n);
            break;
        case typeBrit:
            runCircuit (*this, britCircuits[ch], ch, samples, sampleGains, n);
            break;
        case typeFsf:
            runCircuit (*this, fsfCircuits[ch], ch, samples, sampleGains, n);
            break;
        case typeAType:
            runCircuit (*this, aTypeCircuits[ch], ch, samples, sampleGains, n);
            break;
        default:
            break;
    }
}

void PreampEngine::processCircuitStereo (float* left, float* right, const float* sampleGains, int n) noexcept
{
    switch (type)
    {
        case typeNType:
            runCircuitPair (*this, nTypeCircuits[0], nTypeCircuits[1], left, right, sampleGains, n);
            break;
        case typeBrit:
            runCircuitPair (*this, britCircuits[0], britCircuits[1], left, right, sampleGains, n);
            break;
        case typeFsf:
            runCircuitPair (*this, fsfCircuits[0], fsfCircuits[1], left, right, sampleGains, n);
            break;
        case typeAType:
            runCircuitPair (*this, aTypeCircuits[0], aTypeCircuits[1], left, right, sampleGains, n);
            break;
        default:
            break;
    }
}

void PreampEngine::processCircuitOnTwoThreads (float* left, float* right, const float* sampleGains,
                                               int n) noexcept
{
    // The worker touches nothing of the left circuit while both run.
    switch (type)
    {
        case typeNType:
            separateTwins (nTypeCircuits[0], nTypeCircuits[1]);
            break;
        case typeBrit:
            separateTwins (britCircuits[0], britCircuits[1]);
            break;
        case typeFsf:
            separateTwins (fsfCircuits[0], fsfCircuits[1]);
            break;
        case typeAType:
            separateTwins (aTypeCircuits[0], aTypeCircuits[1]);
            break;
        default:
            break;
    }
    secondChannel = {right, sampleGains, n};
    circuitWorker->post (&PreampEngine::runSecondChannel, this);
    processCircuitChannel (0, left, sampleGains, n);
    circuitWorker->wait();
    ++handedOffBlocks;
}

void PreampEngine::runSecondChannel (void* engine) noexcept
{
    auto& e = *static_cast<PreampEngine*> (engine);
    e.processCircuitChannel (1, e.secondChannel.samples, e.secondChannel.gains, e.secondChannel.n);
}

} // namespace dsp
