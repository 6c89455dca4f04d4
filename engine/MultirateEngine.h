#pragma once

#include "engine/Oversampler.h"

#include <array>
#include <memory>

namespace dsp
{

/**
    The six oversamplers (2x, 4x, 8x, each with minimum-phase IIR or linear-phase FIR half-band
    stages) and the choice of the one in use.

    Slot (stage - 1) * 2 + fir holds the oversampler of a stage (1 = 2x, 2 = 4x, 3 = 8x) and filter
    (0 IIR, 1 FIR); stage 0 runs without oversampling. All six are built by prepare() and only
    switched at run time. Every oversampler gives the results of JUCE's maximum-quality stages and
    reports a fractional latency without compensating it (see Oversampler).
*/
class MultirateEngine
{
public:
    MultirateEngine() = default;
    ~MultirateEngine();

    MultirateEngine (const MultirateEngine&) = delete;
    MultirateEngine& operator= (const MultirateEngine&) = delete;

    /** Stores the device rate, the largest block size and the channel count, then builds and
        initialises the three IIR oversamplers (slots 0, 2, 4) and the three FIR ones (1, 3, 5).
        Not real-time: allocates. */
    void prepare (double deviceRate, int maxBlockSize, int channels);

    /** Clears the filter state of every initialised oversampler, slots 0, 2, 4, 1, 3, 5. */
    void reset() noexcept;

    /** The oversampler in use, or nullptr at stage 0 or before the first prepare(). */
    Oversampler* current() const noexcept;

    /** The oversampling factor of a stage: 1, 2, 4 or 8 (1 for any other stage). */
    static int factorOfStage (int stage) noexcept;

    /** The latency of the oversampler in use in device samples, rounded half away from zero;
        0 at stage 0 or when its slot is empty. */
    int latencySamples() const noexcept;

    static constexpr int numSlots = 6;

    double rate = 44100.0;
    int blockSize = 512;
    int numChannels = 2;
    int stage = 0;
    int fir = 0;
    /** Calls of reset() since construction (diagnostics). */
    int resetCount = 0;
    std::array<std::unique_ptr<Oversampler>, numSlots> oversamplers;
};

} // namespace dsp
