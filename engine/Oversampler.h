#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace dsp
{
/**
    One oversampler of the multirate engine: 2^order times through JUCE's maximum-quality
    half-band stages, polyphase IIR or equiripple FIR, with JUCE's fractional latency (not
    compensated) and, sample for sample, JUCE's results.

    The FIR form is juce::dsp::Oversampling itself. The IIR form runs each stage's two cascades of
    first-order allpass sections, y = a x + s, s' = x - a y (the direct path on even samples, the
    delayed path on odd ones), with the coefficients of the same FilterDesign call, in single
    precision as JUCE does, two channels at a time (polyphase::upsamplePair), each performing
    JUCE's operations in JUCE's order, so every sample has JUCE's bits. The section state snaps to
    zero below 1e-8 after each block, as JUCE's does on x86.
    Processing runs on the audio thread: noexcept, no allocation.
*/
class Oversampler
{
public:
    /** Builds the stages for `numChannels` channels, factor 2^order (1 to 3). Not real-time. */
    Oversampler (int numChannels, int order, bool fir);
    ~Oversampler();

    Oversampler (const Oversampler&) = delete;
    Oversampler& operator= (const Oversampler&) = delete;

    /** Sizes the buffers for host blocks of up to maxBlockSize samples and resets. Allocates. */
    void initProcessing (int maxBlockSize);

    /** Clears every stage's filter state. */
    void reset() noexcept;

    /** Upsamples the host block; returns the oversampled block (every prepared channel, the
        host block's length times the factor), valid until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Downsamples the block returned by the last processSamplesUp into `output`. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** The oversampler's latency in host samples (fractional). */
    float getLatencyInSamples() const noexcept;

    /** The oversampling factor, 2, 4 or 8. */
    int factor() const noexcept { return 1 << order; }

private:
    /** One IIR half-band stage: its sections, its state per channel and its output buffer. */
    struct IirStage
    {
        std::vector<float> upCoefficients, downCoefficients; ///< direct path, then delayed path
        int upDirect = 0, downDirect = 0;                    ///< sections on the direct path
        std::vector<float> upState, downState;               ///< channel c's sections at c * size
        std::vector<float> downDelay;                        ///< delayed path's last output per channel
        juce::AudioBuffer<float> buffer;                     ///< channels x twice the input length

        void design (float widthUp, float stopbandUp, float widthDown, float stopbandDown);
        void prepare (int channels, int maxInputSamples);
        void reset() noexcept;
        void processUp (const float* const* input, int channels, int n) noexcept;
        void processDown (float* const* output, int channels, int n) noexcept;
    };

    int numChannels;
    int order;
    bool fir;
    std::unique_ptr<juce::dsp::Oversampling<float>> juceOversampling; ///< the FIR form; the latency of both
    std::vector<IirStage> iirStages;
};
} // namespace dsp
