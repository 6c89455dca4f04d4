#pragma once

#include "engine/dsp/CurveADAA.h"
#include "engine/dsp/ReducedCircuitCoefficients.h"

#include <array>
#include <cmath>
#include <memory>

namespace dsp
{
/** The four models (Brit, N-Type, FSF, A-Type) prepared for one processing rate. */
using ReducedRateSet = std::array<ReducedCircuitCoefficients, 4>;

/** The reduced model's tables: rate sets for 1x, 2x, 4x and 8x of the device rate. */
struct alignas (64) ReducedTableBlock
{
    std::array<ReducedRateSet, 4> sets;
};

/** The reduced model's state of one channel and its per-sample step. */
struct ReducedChannelState
{
    const ReducedCircuitCoefficients* coefficients = nullptr; ///< selected model and rate
    bool clipAntiAlias = false; ///< clippers run through their anti-aliasing curves
    CurveADAA clip1Adaa;
    CurveADAA clip2Adaa;
    double inState = 0.0;
    double midState = 0.0;
    double outState = 0.0;
    double envelope = 0.0;
    std::array<double, 10> branchState{};

    /** Zeroes the filter, envelope and anti-aliasing memories; keeps the selection. */
    void clear() noexcept;

    /**
        One sample of the gained input x (finite): input stage, first clipper, middle stage,
        second clipper, output stage, output equaliser. Requires a selected model.
    */
    double process (double x) noexcept;
};

/**
    The reduced circuit model as the processor owns it: the coefficient tables of every model at
    every processing rate, two channel states, and the gain ramp and selection memory that the
    parameter mapping writes.
*/
class ReducedCircuitModel
{
public:
    bool active = false;                       ///< the model ran in the last block
    float rampGain = 1.0f;                     ///< current gain
    float rampTarget = 1.0f;                   ///< gain at the end of the ramp
    int rampLeft = 0;                          ///< samples left in the ramp
    float rampMultiplier = 1.0f;               ///< per-sample factor of the geometric ramp
    int rampLength = 0;                        ///< ramp length in samples (20 ms at the processing rate)
    int lastType = -1;                         ///< type of the last selection
    int lastFactor = 0;                        ///< oversampling factor of the last selection
    std::unique_ptr<ReducedTableBlock> tables; ///< none before the first preparation
    std::array<ReducedChannelState, 2> channels{};

    /**
        Builds a new table block for the device rate: rate set k at deviceRate 2^k, the four
        models each, anti-aliasing curves only in the 1x set. Releases the previous block, detaches
        both channels and sets lastType = -1, lastFactor = 0, active = false. Allocates; call it
        at preparation only.
    */
    void buildTables (double deviceRate);

    /** True once buildTables has run. */
    bool hasTables() const noexcept { return tables != nullptr; }

    /** Index of the model used for a preamp type: 0 for type <= 0, else min(type, 4) - 1. */
    static int modelIndexForType (int type) noexcept;
    /** Index of the rate set for an oversampling factor: 8+: 3, 4-7: 2, 2-3: 1, else 0. */
    static int rateSetForFactor (int factor) noexcept;

    /**
        Points both channels at the model of type at the rate set of factor, clears their states,
        sets their anti-aliasing flag (antiAlias and both clippers carry curves: only in the 1x
        set) and stores type and factor as lastType and lastFactor. The gain ramp is left to the
        caller. Requires tables.
    */
    void select (int type, int factor, bool antiAlias) noexcept;

    /** Clears channel c's state (after a non-finite input or on selection). */
    void clearChannel (int c) noexcept { channels[(size_t)c].clear(); }

    /**
        One sample of channel c with gained input x: the model's output, or 0 with the channel
        cleared when x is not finite.
    */
    double processSample (int c, double x) noexcept
    {
        if (!std::isfinite (x))
        {
            clearChannel (c);
            return 0.0;
        }
        return channels[(size_t)c].process (x);
    }

    /**
        Runs the gain ramp and the model over n samples of the first min(numChannels, 2)
        channels in place, sample after sample: while rampLeft counts down, rampGain is
        multiplied by rampMultiplier and lands on rampTarget at the last ramp sample.
    */
    void processFrame (float* const* samples, int numChannels, int n) noexcept;
};
} // namespace dsp
