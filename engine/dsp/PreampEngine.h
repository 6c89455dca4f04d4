#pragma once

#include "engine/dsp/ATypeStaticModel.h"
#include "engine/dsp/BiquadSection.h"
#include "engine/dsp/BritStaticModel.h"
#include "engine/dsp/FsfStaticModel.h"
#include "engine/dsp/NTypeStaticModel.h"
#include "engine/dsp/PreampType.h"
#include "engine/dsp/SubRateFilter.h"
#include "engine/dsp/WorkerHandOff.h"

#include "circuit/ATypeCircuit.h"
#include "circuit/BritCircuit.h"
#include "circuit/FsfCircuit.h"
#include "circuit/NTypeCircuit.h"
#include "circuit/PreampCircuit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dsp
{
/**
    The preamp engine: the block path's frame fields (rate, gain smoothing, type, grade, the
    band-limiting pair) and the static models, one short chain of anti-aliased static stages per
    preamp type. The circuits and the circuit stage's resampling state join this class with the
    circuit grade.

    Types: 0 "Off", 1 "Brit", 2 "N-Type", 3 "FSF", 4 "A-Type"; any other value runs the Brit chain.
    All processing runs on the audio thread (the second channel of a circuit-grade block may run
    on circuitWorker's thread meanwhile), is noexcept and allocates nothing. State is in double
    precision; samples go in and out in single precision.

    Lifecycle: prepare() before audio runs (builds the rail table and the circuits, sizes the
    gain buffer); reset() restarts every model at the next block; process() runs one block of
    the static or circuit grade: gain smoothing, the change actions on a type or grade change,
    and the circuit or the static chain. A non-finite input or result restarts the chain of that
    channel and yields 0.
*/
class PreampEngine
{
public:
    static constexpr int typeOff = toIndex (PreampType::off);
    static constexpr int typeBrit = toIndex (PreampType::brit);
    static constexpr int typeNType = toIndex (PreampType::nType);
    static constexpr int typeFsf = toIndex (PreampType::fsf);
    static constexpr int typeAType = toIndex (PreampType::aType);

    //==============================================================================================
    // Frame fields, written by the preparation, the parameter mapping and the block path.

    double rate = 44100.0;         ///< processing rate, Hz (device rate x effective factor)
    float gainCoef = 0.000566733f; ///< gain smoothing coefficient, 1 - exp(-1 / (0.04 rate))
    float gainSmoothed = 1.0f;     ///< current smoothed linear gain
    std::vector<float> gains;      ///< per-sample gains of the current block; grows, never shrinks
    int type = typeOff;            ///< preamp type
    float gainDb = 0.0f;           ///< preamp gain in dB, pad included
    bool bypass = false;           ///< preamp bypassed
    bool hq = false;               ///< circuit grade selected
    int lastType = -1;             ///< type of the last static or circuit block; -1 forces the change actions
    bool lastHq = false;           ///< grade of the last static or circuit block
    std::array<BiquadSection, 2> limitHighPass{}; ///< band-limiting pair, high-pass, per channel
    std::array<BiquadSection, 2> limitLowPass{};  ///< band-limiting pair, low-pass, per channel
    /** Q of both sections of the band-limiting pair. */
    static constexpr double limitPairQ = 0.7071;
    int subRate = 1;                    ///< sub-rate divisor of the circuit grade
    std::array<bool, 4> circuitReady{}; ///< N-Type, Brit, FSF, A-Type circuits usable

    //==============================================================================================
    // Static-model state.

    std::array<double, 2> prevGain{-1.0, -1.0}; ///< g of the previous sample; -1 after a reset
    BritStaticModel brit;
    NTypeStaticModel nType;
    FsfStaticModel fsf;
    /** The instruction set of the FSF static model's shapers and the Brit model's rail curves:
        the widest the processor offers; every choice gives the same bits. */
    InstructionSet shaperInstructions = widestInstructionSet();
    ATypeStaticModel aType;

    //==============================================================================================
    /**
        Brings the engine to a new processing rate before audio runs: builds the rail table if
        this is the first preparation of the process, sets the rate-dependent coefficients
        (setProcessingRate), gainSmoothed = 1, lastType = -1, lastHq = false, and empties gains
        (keeping its capacity). Message thread or under the audio callback's lock.
    */
    void prepare (double processingRate);

    /**
        prepare (processingRate), then sizes the gain buffer for blocks of up to
        maximumBlockSamples samples at the processing rate and gives the engine its circuits
        (prepareCircuits). Not real-time: allocates.
    */
    void prepare (double processingRate, int maximumBlockSamples);

    /** gainSmoothed = 1, lastType = -1 and lastHq = false, so that the next block starts at unity
        gain and runs the change actions, which restart the models. Never allocates. */
    void reset() noexcept;

    /**
        One block of numChannels (1 or 2) channels of n samples, in place, at the processing rate;
        nothing when `bypass` is set. Fills `gains` with a one-pole (gainCoef, 40 ms) from
        gainSmoothed towards 10^(gainDb / 20); when `type` or `hq` differ from lastType / lastHq,
        stores them and runs the change actions (runStaticChangeActions, then for types 1 to 4
        prepareCircuitGrade); then runs the circuits when `hq` is set and circuitRuns (type), else
        the static chains with circuitFallback = hq. A stereo circuit block of at least
        minimumHandOffSteps circuit steps runs its second channel on circuitWorker, when there is
        one. Audio thread; allocates only when n exceeds the prepared block size.
    */
    void process (float* const* channels, int numChannels, int n) noexcept;

    /**
        Sets the processing rate and what depends on it: the 40 ms gain smoothing coefficient and
        the N-Type coupling coefficient; sets lastType = -1 so the change actions run next.
    */
    void setProcessingRate (double newRate) noexcept;

    /**
        The change actions of the static models and the band-limiting pair, run when the type or
        the grade changes (whatever the grade): prevGain = -1, -1 and every primed flag false;
        then by type: Brit sets its DC-blocker coefficients and clears their states; N-Type clears
        its loop and coupling states; FSF designs the band-limiting pair at 15 Hz and
        min(0.49 rate, 24000 Hz); Off and any type above 4 at 22 Hz and min(0.49 rate, 22000 Hz).
        For types 1 to 4 it also sets subRate = max(1, lround(rate / 96000)); the circuit stage
        adds its own preparation after this call.
    */
    void runStaticChangeActions() noexcept;

    /**
        Runs one sample of channel c (0 or 1) through the static model of the current type.

        @param x               input sample
        @param g               linear gain of this sample, pad included
        @param circuitFallback the chain stands in for a circuit that is not ready (hq set): Brit
                               adds its DC blockers, FSF and Off add the band-limiting pair
        @returns the output in single precision. A non-finite input or result clears channel c's
                 state of the chain concerned and gives 0; the next sample starts as after a reset.
    */
    float processStaticSample (int c, float x, float g, bool circuitFallback) noexcept;

    /** processStaticSample over n samples of one channel, in place, with per-sample gains. */
    void processStaticChannel (int c, float* samples, const float* sampleGains, int n,
                               bool circuitFallback) noexcept;

    /**
        Both channels of a stereo block, in place, with per-sample gains: the same results as
        processStaticChannel on channel 0 and then channel 1. For Brit and N-Type the two channels'
        implicit solves run interleaved, which nearly halves their cost.
    */
    void processStaticStereo (float* left, float* right, const float* sampleGains, int n,
                              bool circuitFallback) noexcept;

    /** The static chain of one type, one sample; no guard, no rounding of the result. */
    double processBrit (int c, double x, float g, bool dcBlockers) noexcept;
    double processNType (int c, double x, float g) noexcept;
    /** The N-Type chain over a stereo block, identical to processStaticChannel of channel 0 then 1:
        loop 2 of each sample is solved side by side with loop 1 of the next. */
    void processNTypeStereo (float* left, float* right, const float* sampleGains, int n) noexcept;
    double processFsf (int c, double x, float g, bool bandLimit) noexcept;
    /** The FSF chain over a stereo block, both channels in the lanes of one register; identical
        to processStaticChannel of channel 0 then 1. */
    void processFsfStereo (float* left, float* right, const float* sampleGains, int n,
                           bool bandLimit) noexcept;
    double processAType (int c, double x, float g) noexcept;
    /** "Off": x g in single precision, or band-limited in the circuit grade. */
    double processOff (int c, float x, float g, bool bandLimit) noexcept;

    /** Clears channel c's state of the chain run for the given type, as after a change action. */
    void clearChannel (int c, int forType) noexcept;

    //==============================================================================================
    // Circuit grade: the four circuits per channel, stepped near 96 kHz behind resampling filters.
    std::array<NTypeCircuit, 2> nTypeCircuits{};
    std::array<BritCircuit, 2> britCircuits{};
    std::array<FsfCircuit, 2> fsfCircuits{};
    std::array<ATypeCircuit, 2> aTypeCircuits{};
    std::array<SubRateFilter, 2> decimators{};    ///< anti-alias low-pass before the circuit
    std::array<SubRateFilter, 2> interpolators{}; ///< anti-image low-pass after the circuit
    std::array<double, 2> driveCache{};           ///< drive the gain elements were last set for
    std::array<int, 2> subPhase{};                ///< position within the current group of subRate samples
    bool circuitsBuilt = false;                   ///< prepareCircuits has run once

    /**
        Gives the engine the eight circuits built, prepared and calibrated type by type (N-Type,
        Brit, FSF, A-Type), and sets circuitReady. The circuits are prepared at 96 kHz whatever
        the device rate and the result depends on nothing else: it is made once per process and
        copied, and later preparations of this engine keep their circuits; every use restarts
        them from their operating point at the circuit rate first. Not real-time: allocates.
    */
    void prepareCircuits();

    /** The circuit grade's preparation for a type, run by the change actions: subRate, both
        circuits restarted at rate / subRate when ready, the resampling filters designed. */
    void prepareCircuitGrade (int forType) noexcept;

    /** True when the circuit grade runs the circuits of this type (they are ready). */
    bool circuitRuns (int forType) const noexcept
    {
        const int index = circuitIndex (forType);
        return index >= 0 && circuitReady[(size_t)index];
    }

    /** Runs n samples of channel c (0 or 1) through the circuit of the current type, in place,
        with per-sample gains. Requires circuitRuns (type). */
    void processCircuitChannel (int c, float* samples, const float* sampleGains, int n) noexcept;

    /** processCircuitChannel() of channels 0 and 1, with the same results; the two circuits step
        side by side, their solves paired where they can be. */
    void processCircuitStereo (float* left, float* right, const float* sampleGains, int n) noexcept;

    /** processCircuitChannel() of channels 0 and 1, with the same results: channel 1 on the worker
        of circuitWorker while the caller runs channel 0, then the caller waits for it. Requires
        circuitWorker. */
    void processCircuitOnTwoThreads (float* left, float* right, const float* sampleGains, int n) noexcept;

    /**
        The hand-off to a worker thread that runs the second channel of circuit-grade blocks, or
        nullptr: then every block runs on the calling thread. Set by the worker's owner between
        blocks; the engine neither starts nor stops the worker. Both channels give the same bits
        either way: each channel's circuit, filters, phase and drive cache are its own, and the
        worker runs in the caller's floating-point mode.
    */
    WorkerHandOff* circuitWorker = nullptr;

    /** Circuit steps per channel below which a block runs both channels on the calling thread:
        there the paired solve costs about as much as waking the worker or less (at +12 dB,
        processor_bench BM_CircuitBlockSize). Blocks of 16 host samples, 32 steps at most at any
        oversampling, stay on the calling thread; from 24 host samples at 2x two threads gain. */
    static constexpr int handOffSteps = 48;
    int minimumHandOffSteps = handOffSteps;

    /** Circuit-grade blocks whose second channel ran on the worker (audio thread). */
    std::uint64_t handedOffBlocks = 0;

    /** Whether a stereo circuit-grade block of n processing samples goes to two threads. */
    bool handsOff (int n) const noexcept
    {
        return circuitWorker != nullptr && n / std::max (subRate, 1) >= minimumHandOffSteps;
    }

    /**
        One sample of one circuit: sets the gain elements for the drive min(maxDrive, max(1, gain))
        when it moved by more than 1e-4 relative, feeds x times the gain beyond maxDrive, steps the
        solver and returns the scaled output. A non-finite input or output restarts the circuit
        from its operating point and gives 0.
    */
    template <typename Circuit>
    double stepCircuit (Circuit& circuit, size_t channel, double x, double gain) noexcept
    {
        if (!inputUsable (x, gain))
            return restartCircuit (circuit, channel);
        const double excess = driveCircuit (circuit, channel, gain);
        return checkedOutput (circuit, channel, circuit.processSample (excess * x));
    }

    /** stepCircuit() of the left circuit (channel 0) and the right one (channel 1) at one gain,
        with the same results; their solvers step as a pair. */
    template <typename Circuit>
    void stepCircuitPair (Circuit& left, Circuit& right, double xLeft, double xRight, double gain,
                          double& yLeft, double& yRight) noexcept
    {
        if (!inputUsable (xLeft, gain) || !inputUsable (xRight, gain))
        {
            separateTwins (left, right);
            yLeft = stepCircuit (left, 0, xLeft, gain);
            yRight = stepCircuit (right, 1, xRight, gain);
            return;
        }
        const double excessLeft = driveCircuit (left, 0, gain);
        const double excessRight = driveCircuit (right, 1, gain);
        processSamplePair (left, right, excessLeft * xLeft, excessRight * xRight, yLeft, yRight);
        yLeft = checkedOutput (left, 0, yLeft);
        yRight = checkedOutput (right, 1, yRight);
    }

    /** Before the right circuit steps apart from the left one after paired steps: it takes the
        factors of its last paired iteration from the left one, so that its next step alone starts
        as a paired step would have, and it needs nothing more of the left circuit. */
    template <typename Circuit>
    static void separateTwins (const Circuit& left, Circuit& right) noexcept
    {
        right.solver.takeFactorsFromTwin (left.solver);
    }

private:
    // The solver would hold its last sample on a non-finite input: the circuit restarts instead,
    // as for a non-finite output.
    static bool inputUsable (double x, double gain) noexcept
    {
        return std::isfinite (x) && std::isfinite (gain);
    }

    template <typename Circuit>
    double restartCircuit (Circuit& circuit, size_t channel) noexcept
    {
        circuit.restart();
        driveCache[channel] = 0.0;
        return 0.0;
    }

    // Sets the drive when it moved; returns the gain beyond it, applied at the input.
    template <typename Circuit>
    double driveCircuit (Circuit& circuit, size_t channel, double gain) noexcept
    {
        const double g1 = std::max (1.0, gain);
        const double drive = std::min (Circuit::maxDrive, g1);
        if (std::abs (drive - driveCache[channel]) > 1e-4 * driveCache[channel])
        {
            circuit.setDrive (drive);
            driveCache[channel] = drive;
        }
        return g1 / drive;
    }

    template <typename Circuit>
    double checkedOutput (Circuit& circuit, size_t channel, double y) noexcept
    {
        return std::isfinite (y) ? y : restartCircuit (circuit, channel);
    }

    bool steadyGain (int c, float g) noexcept;

    // What the worker runs: channel 1 of the current block. Written before the hand-off.
    struct SecondChannel
    {
        float* samples = nullptr;
        const float* gains = nullptr;
        int n = 0;
    };
    SecondChannel secondChannel;
    static void runSecondChannel (void* engine) noexcept;
};
} // namespace dsp
