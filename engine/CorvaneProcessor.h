#pragma once

#include "engine/CircuitWorker.h"
#include "engine/MeterAccumulator.h"
#include "engine/MultirateEngine.h"
#include "engine/ParameterIds.h"
#include "engine/dsp/AnalogEQ.h"
#include "engine/dsp/PreampEngine.h"
#include "engine/dsp/ReducedCircuitModel.h"

#include "mirrak/spectrum/SampleRing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/**
    The plug-in's audio processor: one stereo input bus "Input", one stereo output bus "Output",
    no MIDI. Owns the parameter tree and every DSP object by value; parameters are polled once per
    block (no listener). Always created on the heap (the two sample rings alone are 256 KiB).
    Its one thread, the circuit grade's worker, starts at the first preparation on a machine with
    two cores or more and ends on destruction; the audio thread waits for it only within a
    circuit-grade block.
*/
class CorvaneProcessor : public juce::AudioProcessor
{
public:
    CorvaneProcessor();
    ~CorvaneProcessor() override;

    const juce::String getName() const override { return "Corvane"; }

    void prepareToPlay (double rate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores the plug-in state from a state block as setStateInformation does; returns false,
        changing nothing, when the block is rejected. Message thread. */
    bool restoreState (const void* data, int sizeInBytes);

    /** Maps the current parameter values to the DSP settings. The equaliser's bands are
        designed from their controls when designEqualiser is true or the processing rate moved;
        otherwise they keep their current design. Audio thread, or under the player's lock from
        prepareToPlay. */
    void updateParameters (bool designEqualiser = true) noexcept;

    /** Input samples between two designs of the equaliser's bands at least: a block of fewer
        samples carries the current design on until this many samples have passed since the last
        design, so that automation in small host blocks costs no more than in blocks of this size.
        Every block of this size or more designs, as it comes. */
    static constexpr int equaliserDesignInterval = 64;

    /** The 45 parameters in creation order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Oversampling factors by "oversampleMode" index. */
    static constexpr std::array<int, 4> userFactors{1, 2, 4, 8};
    /** Pad gains in dB by "preampPad" index. */
    static constexpr std::array<float, 3> padGains{-20.0f, 0.0f, 10.0f};

    juce::AudioProcessorValueTreeState apvts;

    dsp::MultirateEngine multirate;
    dsp::PreampEngine preamp;
    dsp::ReducedCircuitModel reduced;
    float harmonics[4]{};
    dsp::AnalogEQ eq;

    juce::AudioBuffer<float> msScratch;
    int msScratchCapacity = 0;
    double baseRate = 44100.0;

    MeterAccumulator inputMeter;
    MeterAccumulator outputMeter;
    mirrak::spectrum::SampleRing inputRing;
    mirrak::spectrum::SampleRing outputRing;

    /** The device rate given to the last prepareToPlay; read by the editor (relaxed). */
    std::atomic<double> sampleRate{44100.0};
    /** The oversampling factor in use (1, 2, 4 or 8); read by the editor (relaxed). */
    std::atomic<int> effectiveFactor{1};

    /** Designs of the cached bands (high cut, mid bells, high band) since construction: a cache hit adds
     * none. */
    std::uint64_t getDesignCount() const noexcept { return eq.getDesignCount(); }

private:
    /** One chunk of at most the prepared block size through the whole signal path. */
    void processChunk (juce::AudioBuffer<float>& buffer) noexcept;
    void runPreamp (juce::dsp::AudioBlock<float>& block, int processed) noexcept;
    void runEqualiser (juce::dsp::AudioBlock<float>& block, int processed) noexcept;
    void runHarmonics (juce::dsp::AudioBlock<float>& block, int processed) noexcept;
    /** The equaliser's control values, read once from the parameters. */
    dsp::EqSettings readEqualiserSettings() const noexcept;
    void mapReduced (int type, int factor, bool antiAlias, float gainDb) noexcept;

    /** Input samples since the last design of the equaliser's bands. */
    int samplesSinceEqualiserDesign = equaliserDesignInterval;

    /** The largest block the scratch storage was sized for at preparation (device samples). */
    int preparedBlockSize = 0;

    /** Runs the second channel of circuit-grade blocks; started at preparation on a machine with
        two cores or more. Declared after preamp, which posts to it: it ends first. */
    CircuitWorker circuitWorker;

    /** Raw value pointers of every parameter, looked up once, by creation order. */
    std::array<std::atomic<float>*, paramIds::all.size()> raw{};

    /** The current plain value of the parameter with the given creation index. */
    float rawValue (std::size_t index) const noexcept { return raw[index]->load (std::memory_order_relaxed); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneProcessor)
};
