#include "engine/Oversampler.h"

#include "engine/dsp/PolyphaseAllpass.h"

#include <algorithm>
#include <array>

namespace dsp
{
namespace
{
// JUCE's maximum-quality half-band stage n: transition widths 0.10 (up) and 0.12 (down) of the
// stage's rate, halved for the first stage; stopbands at -90 dB and -75 dB, 10 dB higher per stage.
struct StageSpec
{
    float widthUp, stopbandUp, widthDown, stopbandDown;
};

StageSpec stageSpec (int n)
{
    const float first = n == 0 ? 0.5f : 1.0f;
    return {0.10f * first, -90.0f + 10.0f * (float)n, 0.12f * first, -75.0f + 10.0f * (float)n};
}

// JUCE's snap of the section state on x86: |v| <= 1e-8 (or NaN) becomes 0.
void snapToZero (std::vector<float>& state) noexcept
{
    for (float& v : state)
        if (!(v < -1.0e-8f || v > 1.0e-8f))
            v = 0.0f;
}
} // namespace

//==================================================================================================
void Oversampler::IirStage::design (float widthUp, float stopbandUp, float widthDown, float stopbandDown)
{
    using Design = juce::dsp::FilterDesign<float>;
    const auto fill = [] (const Design::IIRPolyphaseAllpassStructure& s, std::vector<float>& coefficients)
    {
        coefficients.clear();
        for (int i = 0; i < s.directPath.size(); ++i)
            coefficients.push_back (s.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < s.delayedPath.size(); ++i)
            coefficients.push_back (s.delayedPath.getObjectPointer (i)->coefficients[0]);
        return s.directPath.size();
    };
    upDirect =
        fill (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthUp, stopbandUp), upCoefficients);
    downDirect = fill (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthDown, stopbandDown),
                       downCoefficients);
}

void Oversampler::IirStage::prepare (int channels, int maxInputSamples)
{
    upState.assign ((size_t)channels * upCoefficients.size(), 0.0f);
    downState.assign ((size_t)channels * downCoefficients.size(), 0.0f);
    downDelay.assign ((size_t)channels, 0.0f);
    buffer.setSize (channels, 2 * maxInputSamples, false, false, true);
    reset();
}

void Oversampler::IirStage::reset() noexcept
{
    std::fill (upState.begin(), upState.end(), 0.0f);
    std::fill (downState.begin(), downState.end(), 0.0f);
    std::fill (downDelay.begin(), downDelay.end(), 0.0f);
    buffer.clear();
}

void Oversampler::IirStage::processUp (const float* const* input, int channels, int n) noexcept
{
    const int sections = (int)upCoefficients.size();
    const int delayed = sections - upDirect;
    for (int c = 0; c < channels; c += 2)
    {
        const int c1 = std::min (c + 1, channels - 1); // an odd last channel pairs with itself
        polyphase::upsamplePair (upCoefficients.data(), upDirect, delayed, input[c], input[c1],
                                 buffer.getWritePointer (c), buffer.getWritePointer (c1), n,
                                 upState.data() + c * sections, upState.data() + c1 * sections);
    }
    snapToZero (upState);
}

void Oversampler::IirStage::processDown (float* const* output, int channels, int n) noexcept
{
    const int sections = (int)downCoefficients.size();
    const int delayed = sections - downDirect;
    for (int c = 0; c < channels; c += 2)
    {
        const int c1 = std::min (c + 1, channels - 1);
        polyphase::downsamplePair (downCoefficients.data(), downDirect, delayed, buffer.getReadPointer (c),
                                   buffer.getReadPointer (c1), output[c], output[c1], n,
                                   downState.data() + c * sections, downState.data() + c1 * sections,
                                   downDelay[(size_t)c], downDelay[(size_t)c1]);
    }
    snapToZero (downState);
}

//==================================================================================================
Oversampler::Oversampler (int channels, int stageCount, bool useFir)
    : numChannels (std::max (channels, 1))
    , order (stageCount)
    , fir (useFir)
{
    using OS = juce::dsp::Oversampling<float>;
    juceOversampling = std::make_unique<OS> (
        (size_t)numChannels, (size_t)order,
        fir ? OS::filterHalfBandFIREquiripple : OS::filterHalfBandPolyphaseIIR, true, false);
    if (!fir)
    {
        iirStages.resize ((size_t)order);
        for (int n = 0; n < order; ++n)
        {
            const auto spec = stageSpec (n);
            iirStages[(size_t)n].design (spec.widthUp, spec.stopbandUp, spec.widthDown, spec.stopbandDown);
            jassert (iirStages[(size_t)n].upDirect <= polyphase::maxSections
                     && iirStages[(size_t)n].downDirect <= polyphase::maxSections);
        }
    }
}

Oversampler::~Oversampler() = default;

void Oversampler::initProcessing (int maxBlockSize)
{
    if (fir)
    {
        juceOversampling->initProcessing ((size_t)maxBlockSize);
        return;
    }
    int samples = maxBlockSize;
    for (auto& stage : iirStages)
    {
        stage.prepare (numChannels, samples);
        samples *= 2;
    }
}

void Oversampler::reset() noexcept
{
    if (fir)
    {
        juceOversampling->reset();
        return;
    }
    for (auto& stage : iirStages)
        stage.reset();
}

juce::dsp::AudioBlock<float>
Oversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (fir)
        return juceOversampling->processSamplesUp (input);
    if (iirStages.empty() || iirStages.front().buffer.getNumSamples() == 0)
        return {};

    // The first stage takes the host block's channels, every later one all prepared channels.
    const int channels = (int)input.getNumChannels();
    std::array<const float*, 64> pointers{};
    const int first = std::min (channels, (int)pointers.size());
    for (int c = 0; c < first; ++c)
        pointers[(size_t)c] = input.getChannelPointer ((size_t)c);
    int n = (int)input.getNumSamples();
    iirStages.front().processUp (pointers.data(), first, n);
    for (size_t s = 1; s < iirStages.size(); ++s)
    {
        n *= 2;
        iirStages[s].processUp (iirStages[s - 1].buffer.getArrayOfReadPointers(), numChannels, n);
    }
    return juce::dsp::AudioBlock<float> (iirStages.back().buffer).getSubBlock (0, (size_t)(2 * n));
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (fir)
    {
        juceOversampling->processSamplesDown (output);
        return;
    }
    if (iirStages.empty() || iirStages.front().buffer.getNumSamples() == 0)
        return;

    const int hostSamples = (int)output.getNumSamples();
    for (size_t s = iirStages.size() - 1; s > 0; --s)
        iirStages[s].processDown (iirStages[s - 1].buffer.getArrayOfWritePointers(), numChannels,
                                  hostSamples << (s));
    const int channels = std::min ((int)output.getNumChannels(), 64);
    std::array<float*, 64> pointers{};
    for (int c = 0; c < channels; ++c)
        pointers[(size_t)c] = output.getChannelPointer ((size_t)c);
    iirStages.front().processDown (pointers.data(), channels, hostSamples);
}

float Oversampler::getLatencyInSamples() const noexcept
{
    return juceOversampling->getLatencyInSamples();
}
} // namespace dsp
