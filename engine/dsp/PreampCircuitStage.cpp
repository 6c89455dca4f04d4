// The circuit grade of the preamp engine: preparation of the eight circuits, the per-type
// preparation run by the change actions, and the per-sample path with its sub-rate resampling.
#include "PreampEngine.h"

#include <circuit/CircuitPreparation.h>

#include <algorithm>
#include <cmath>

namespace dsp
{

int PreampEngine::readyIndex (int forType) noexcept
{
    switch (forType)
    {
        case typeNType: return 0;
        case typeBrit: return 1;
        case typeFsf: return 2;
        case typeAType: return 3;
        default: return -1;
    }
}

namespace
{
/** The eight circuits built, brought to their operating points at 96 kHz and calibrated, with
    their ready flags. The result depends on nothing but the netlists, so it is made once per
    process (thread-safe) and every engine takes a copy: circuits are wired by index and copy
    as values. */
struct PreparedCircuits
{
    std::array<NTypeCircuit, 2> nType {};
    std::array<BritCircuit, 2> brit {};
    std::array<FsfCircuit, 2> fsf {};
    std::array<ATypeCircuit, 2> aType {};
    std::array<bool, 4> ready {};

    PreparedCircuits()
    {
        // Type by type, in the order N-Type, Brit, FSF, A-Type.
        ready[0] = prepareCircuitPair (nType[0], nType[1]);
        ready[1] = prepareCircuitPair (brit[0], brit[1]);
        ready[2] = prepareCircuitPair (fsf[0], fsf[1]);
        ready[3] = prepareCircuitPair (aType[0], aType[1]);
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
    subRate = std::max (1, (int) std::lround (rate / 96000.0));
    const double circuitRate = rate / subRate;

    if (circuitRuns (forType))
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            switch (forType)
            {
                case typeNType: nTypeCircuits[ch].restoreDc (circuitRate); break;
                case typeBrit: britCircuits[ch].restoreDc (circuitRate); break;
                case typeFsf: fsfCircuits[ch].restoreDc (circuitRate); break;
                case typeAType: aTypeCircuits[ch].restoreDc (circuitRate); break;
                default: break;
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
template <typename Circuit>
void runCircuit (PreampEngine& engine, Circuit& circuit, size_t ch, float* s, const float* g, int n) noexcept
{
    const int sub = engine.subRate;
    if (sub == 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const double xin = (double) std::min (g[i], 1.0f) * (double) s[i];
            s[i] = (float) engine.stepCircuit (circuit, ch, xin, (double) g[i]);
        }
        return;
    }

    // The circuit runs on every sub-th sample of the band-limited signal; its output is
    // zero-stuffed, scaled by sub and smoothed back to the processing rate.
    auto& decimator = engine.decimators[ch];
    auto& interpolator = engine.interpolators[ch];
    int phase = engine.subPhase[ch];
    for (int i = 0; i < n; ++i)
    {
        const double xin = (double) std::min (g[i], 1.0f) * (double) s[i];
        if (! std::isfinite (xin))
        {
            // Keep the filters clean: restart the circuit and the resampling grid.
            engine.stepCircuit (circuit, ch, xin, (double) g[i]);
            decimator.reset();
            interpolator.reset();
            phase = 0;
            s[i] = 0.0f;
            continue;
        }
        const double d = decimator.process (xin);
        const double u = phase == 0 ? sub * engine.stepCircuit (circuit, ch, d, (double) g[i]) : 0.0;
        if (++phase == sub)
            phase = 0;
        s[i] = (float) interpolator.process (u);
    }
    engine.subPhase[ch] = phase;
}
} // namespace

void PreampEngine::processCircuitChannel (int c, float* samples, const float* sampleGains, int n) noexcept
{
    const auto ch = (size_t) std::clamp (c, 0, 1);
    switch (type)
    {
        case typeNType: runCircuit (*this, nTypeCircuits[ch], ch, samples, sampleGains, n); break;
        case typeBrit: runCircuit (*this, britCircuits[ch], ch, samples, sampleGains, n); break;
        case typeFsf: runCircuit (*this, fsfCircuits[ch], ch, samples, sampleGains, n); break;
        case typeAType: runCircuit (*this, aTypeCircuits[ch], ch, samples, sampleGains, n); break;
        default: break;
    }
}

} // namespace dsp
