#include "engine/Oversampler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace oversampler_test
{
using OS = juce::dsp::Oversampling<float>;

// Host blocks of noise with a few loud and very small stretches: the small ones bring the
// section state below JUCE's snap-to-zero threshold of 1e-8.
juce::AudioBuffer<float> hostBlock (int channels, int n, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, n);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float scale = (i / 64) % 3 == 1 ? 1e-9f : (i / 64) % 3 == 2 ? 4.0f : 1.0f;
            b.setSample (c, i, scale * noise (rng));
        }
    return b;
}

void expectSameBits (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b,
                     int channels, const char* what)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples()) << what;
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (a.getSample (c, (int)i)),
                       std::bit_cast<std::uint32_t> (b.getSample (c, (int)i)))
                << what << " channel " << c << " sample " << i;
}

// The IIR oversampler gives JUCE's maximum-quality polyphase IIR oversampling sample for sample:
// every factor, one to three prepared channels, host blocks of several lengths and with fewer
// channels than prepared, with a reset in between; the latency is JUCE's.
TEST (Oversampler, IirGivesTheBitsOfJuceOversampling)
{
    for (int order = 1; order <= 3; ++order)
        for (int channels = 1; channels <= 3; ++channels)
        {
            SCOPED_TRACE (testing::Message() << "factor " << (1 << order) << " channels " << channels);
            constexpr int maxBlock = 512;
            OS reference ((size_t)channels, (size_t)order, OS::filterHalfBandPolyphaseIIR, true, false);
            reference.initProcessing (maxBlock);
            dsp::Oversampler ours (channels, order, false);
            ours.initProcessing (maxBlock);
            EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
            EXPECT_EQ (ours.factor(), 1 << order);

            unsigned seed = 1;
            const auto runBoth = [&] (int n, int hostChannels)
            {
                auto a = hostBlock (hostChannels, n, seed++);
                auto b = a;
                juce::dsp::AudioBlock<float> blockA (a), blockB (b);
                const auto upA = reference.processSamplesUp (juce::dsp::AudioBlock<const float> (blockA));
                const auto upB = ours.processSamplesUp (juce::dsp::AudioBlock<const float> (blockB));
                ASSERT_EQ (upA.getNumChannels(), upB.getNumChannels());
                expectSameBits (upA, upB, (int)upA.getNumChannels(), "up");
                // A gain between the directions, as the processing does.
                upA.multiplyBy (1.7f);
                upB.multiplyBy (1.7f);
                reference.processSamplesDown (blockA);
                ours.processSamplesDown (blockB);
                expectSameBits (blockA, blockB, hostChannels, "down");
            };
            for (int n : {512, 37, 1, 512, 200})
                runBoth (n, channels);
            if (channels > 1)
                runBoth (300, channels - 1);
            reference.reset();
            ours.reset();
            for (int n : {64, 512})
                runBoth (n, channels);
        }
}

// The FIR oversampler is JUCE's own: the same samples and latency.
TEST (Oversampler, FirIsJuceOversampling)
{
    OS reference (2, 2, OS::filterHalfBandFIREquiripple, true, false);
    reference.initProcessing (256);
    dsp::Oversampler ours (2, 2, true);
    ours.initProcessing (256);
    EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
    auto a = hostBlock (2, 256, 9);
    auto b = a;
    juce::dsp::AudioBlock<float> blockA (a), blockB (b);
    expectSameBits (reference.processSamplesUp (juce::dsp::AudioBlock<const float> (blockA)),
                    ours.processSamplesUp (juce::dsp::AudioBlock<const float> (blockB)), 2, "up");
    reference.processSamplesDown (blockA);
    ours.processSamplesDown (blockB);
    expectSameBits (blockA, blockB, 2, "down");
}
} // namespace oversampler_test
