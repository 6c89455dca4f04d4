#include "engine/Oversampler.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <utility>

namespace dsp
{
namespace
{
constexpr int maxPairedSections = 8; ///< sections per path held in registers; longer paths loop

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

// Lanes 0 and 1 hold channel c0's and c1's direct path, lanes 2 and 3 their delayed path. Section
// pair j runs direct section j and delayed section j; where the delayed path is one section
// shorter, its lanes pass the last pair unchanged (input and state).
struct PathLanes
{
    __m128 alpha[maxPairedSections];
    __m128 keepDelayed[maxPairedSections]; ///< all bits in lanes 2 and 3 where they have no section
};

PathLanes pathLanes (const float* coefficients, int direct, int delayed) noexcept
{
    PathLanes p{};
    for (int j = 0; j < direct; ++j)
    {
        const bool hasDelayed = j < delayed;
        const float a = coefficients[j], b = hasDelayed ? coefficients[direct + j] : 0.0f;
        p.alpha[j] = _mm_setr_ps (a, a, b, b);
        const int keep = hasDelayed ? 0 : -1;
        p.keepDelayed[j] = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, keep, keep));
    }
    return p;
}

inline __m128 blend (__m128 keepMask, __m128 kept, __m128 other) noexcept
{
    return _mm_or_ps (_mm_and_ps (keepMask, kept), _mm_andnot_ps (keepMask, other));
}

// One sample through the section pairs: y = a x + s, s = x - a y per section, as JUCE writes it.
template <int K>
inline __m128 runSections (__m128 x, const PathLanes& p, __m128 (&s)[K], int delayed) noexcept
{
    for (int j = 0; j < K; ++j)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (p.alpha[j], x), s[j]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (p.alpha[j], y));
        if (j < delayed)
        {
            s[j] = next;
            x = y;
        }
        else
        {
            s[j] = blend (p.keepDelayed[j], s[j], next);
            x = blend (p.keepDelayed[j], x, y);
        }
    }
    return x;
}

// Channel c's sections (direct path, then delayed path) into the lanes of a pair, and back.
template <int K>
void loadState (const float* s0, const float* s1, int delayed, __m128 (&s)[K]) noexcept
{
    for (int j = 0; j < K; ++j)
        s[j] = j < delayed ? _mm_setr_ps (s0[j], s1[j], s0[K + j], s1[K + j])
                           : _mm_setr_ps (s0[j], s1[j], 0.0f, 0.0f);
}

template <int K>
void storeState (float* s0, float* s1, int delayed, const __m128 (&s)[K]) noexcept
{
    for (int j = 0; j < K; ++j)
    {
        alignas (16) float l[4];
        _mm_store_ps (l, s[j]);
        s0[j] = l[0];
        s1[j] = l[1];
        if (j < delayed)
        {
            s0[K + j] = l[2];
            s1[K + j] = l[3];
        }
    }
}

template <int K>
void upPair (const float* x0, const float* x1, float* b0, float* b1, int n, const PathLanes& p, float* s0,
             float* s1, int delayed) noexcept
{
    __m128 s[K];
    loadState (s0, s1, delayed, s);
    for (int i = 0; i < n; ++i)
    {
        alignas (16) float y[4];
        _mm_store_ps (y, runSections (_mm_setr_ps (x0[i], x1[i], x0[i], x1[i]), p, s, delayed));
        b0[2 * i] = y[0];
        b1[2 * i] = y[1];
        b0[2 * i + 1] = y[2];
        b1[2 * i + 1] = y[3];
    }
    storeState (s0, s1, delayed, s);
}

template <int K>
void downPair (const float* b0, const float* b1, float* out0, float* out1, int n, const PathLanes& p,
               float* s0, float* s1, int delayed, float& delay0, float& delay1) noexcept
{
    __m128 s[K];
    loadState (s0, s1, delayed, s);
    float d0 = delay0, d1 = delay1;
    for (int i = 0; i < n; ++i)
    {
        alignas (16) float y[4];
        _mm_store_ps (
            y, runSections (_mm_setr_ps (b0[2 * i], b1[2 * i], b0[2 * i + 1], b1[2 * i + 1]), p, s, delayed));
        const float o0 = (d0 + y[0]) * 0.5f, o1 = (d1 + y[1]) * 0.5f;
        d0 = y[2];
        d1 = y[3];
        out0[i] = o0;
        out1[i] = o1;
    }
    delay0 = d0;
    delay1 = d1;
    storeState (s0, s1, delayed, s);
}

using UpKernel = void (*) (const float*, const float*, float*, float*, int, const PathLanes&, float*, float*,
                           int);
using DownKernel = void (*) (const float*, const float*, float*, float*, int, const PathLanes&, float*,
                             float*, int, float&, float&);

template <size_t... K>
constexpr std::array<UpKernel, sizeof...(K)> upKernels (std::index_sequence<K...>)
{
    return {&upPair<(int)K + 1>...};
}
template <size_t... K>
constexpr std::array<DownKernel, sizeof...(K)> downKernels (std::index_sequence<K...>)
{
    return {&downPair<(int)K + 1>...};
}
constexpr auto upByPairs = upKernels (std::make_index_sequence<maxPairedSections>());
constexpr auto downByPairs = downKernels (std::make_index_sequence<maxPairedSections>());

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
    const PathLanes p = pathLanes (upCoefficients.data(), upDirect, delayed);
    for (int c = 0; c < channels; c += 2)
    {
        const int c1 = std::min (c + 1, channels - 1); // an odd last channel runs in both lanes
        upByPairs[(size_t)(upDirect - 1)](input[c], input[c1], buffer.getWritePointer (c),
                                          buffer.getWritePointer (c1), n, p, upState.data() + c * sections,
                                          upState.data() + c1 * sections, delayed);
    }
    snapToZero (upState);
}

void Oversampler::IirStage::processDown (float* const* output, int channels, int n) noexcept
{
    const int sections = (int)downCoefficients.size();
    const int delayed = sections - downDirect;
    const PathLanes p = pathLanes (downCoefficients.data(), downDirect, delayed);
    for (int c = 0; c < channels; c += 2)
    {
        const int c1 = std::min (c + 1, channels - 1);
        downByPairs[(size_t)(downDirect - 1)](buffer.getReadPointer (c), buffer.getReadPointer (c1),
                                              output[c], output[c1], n, p, downState.data() + c * sections,
                                              downState.data() + c1 * sections, delayed, downDelay[(size_t)c],
                                              downDelay[(size_t)c1]);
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
            jassert (iirStages[(size_t)n].upDirect <= maxPairedSections
                     && iirStages[(size_t)n].downDirect <= maxPairedSections);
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
