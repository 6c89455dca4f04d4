#include "engine/dsp/PolyphaseAllpass.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace polyphase_allpass_test
{
using dsp::polyphase::maxSections;

/** One channel of a polyphase half-band stage as juce::dsp::Oversampling's IIR stage writes it:
    one sample at a time, the direct path's sections, then the delayed path's. */
struct ReferenceChannel
{
    std::vector<float> state; ///< direct sections, then delayed ones
    float delay = 0.0f;

    static float path (const float* coefficients, float* s, int count, float input)
    {
        for (int n = 0; n < count; ++n)
        {
            const float alpha = coefficients[n];
            const float output = alpha * input + s[n];
            s[n] = input - alpha * output;
            input = output;
        }
        return input;
    }

    void up (const std::vector<float>& a, int direct, int delayed, const float* x, float* y, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            y[2 * i] = path (a.data(), state.data(), direct, x[i]);
            y[2 * i + 1] = path (a.data() + direct, state.data() + direct, delayed, x[i]);
        }
    }

    void down (const std::vector<float>& a, int direct, int delayed, const float* x, float* y, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float directOut = path (a.data(), state.data(), direct, x[2 * i]);
            y[i] = (delay + directOut) * 0.5f;
            delay = path (a.data() + direct, state.data() + direct, delayed, x[2 * i + 1]);
        }
    }
};

/** Noise with quiet (1e-9, the state goes subnormal) and loud stretches. */
std::vector<float> noise (int n, std::mt19937& rng)
{
    std::normal_distribution<float> d (0.0f, 0.3f);
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = ((i / 16) % 3 == 1 ? 1e-9f : (i / 16) % 3 == 2 ? 4.0f : 1.0f) * d (rng);
    return x;
}

void expectSameBits (const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
{
    ASSERT_EQ (expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint32_t> (expected[i]), std::bit_cast<std::uint32_t> (actual[i]))
            << what << " at " << i;
}

// Both directions give the bits of the stage written one channel and one section at a time, for
// every path length, with the delayed path as long as the direct one or one section shorter, two
// channels or one channel paired with itself (an odd last channel), over blocks of several
// lengths that carry the state and the delayed output from one to the next.
TEST (PolyphaseAllpass, PairsGiveTheBitsOfOneChannelAtATime)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> alpha (0.02f, 0.98f);
    for (int direct = 1; direct <= maxSections; ++direct)
        for (int delayed : {direct - 1, direct})
            for (bool oneChannel : {false, true})
            {
                SCOPED_TRACE (testing::Message() << "direct " << direct << " delayed " << delayed
                                                 << (oneChannel ? " one channel" : " two channels"));
                const int sections = direct + delayed;
                std::vector<float> a ((size_t)sections);
                for (float& v : a)
                    v = alpha (rng);
                ReferenceChannel reference[2][2]; // [up, down][channel]
                for (auto& direction : reference)
                    for (auto& c : direction)
                        c.state.assign ((size_t)sections, 0.0f);
                std::vector<float> upState (2 * (size_t)sections, 0.0f), downState = upState;
                float delay[2] = {};

                for (int n : {512, 37, 1, 200})
                {
                    const int channels = oneChannel ? 1 : 2;
                    std::vector<float> x[2], expectedUp[2], up[2], expectedDown[2], down[2];
                    for (int c = 0; c < channels; ++c)
                    {
                        x[c] = noise (n, rng);
                        expectedUp[c].assign (2 * (size_t)n, 0.0f);
                        reference[0][c].up (a, direct, delayed, x[c].data(), expectedUp[c].data(), n);
                        up[c].assign (2 * (size_t)n, 0.0f);
                        // The downsampling half takes its own signal of twice the length.
                        const auto wide = noise (2 * n, rng);
                        expectedDown[c].assign ((size_t)n, 0.0f);
                        reference[1][c].down (a, direct, delayed, wide.data(), expectedDown[c].data(), n);
                        down[c] = wide; // the input, until the pair's output is written below
                    }
                    const int c1 = channels - 1;
                    float* s1 = upState.data() + c1 * sections;
                    dsp::polyphase::upsamplePair (a.data(), direct, delayed, x[0].data(), x[c1].data(),
                                                  up[0].data(), up[c1].data(), n, upState.data(), s1);
                    std::vector<float> out[2];
                    for (int c = 0; c < channels; ++c)
                        out[c].assign ((size_t)n, 0.0f);
                    dsp::polyphase::downsamplePair (a.data(), direct, delayed, down[0].data(),
                                                    down[c1].data(), out[0].data(), out[c1].data(), n,
                                                    downState.data(), downState.data() + c1 * sections,
                                                    delay[0], delay[c1]);
                    for (int c = 0; c < channels; ++c)
                    {
                        SCOPED_TRACE (testing::Message() << "block of " << n << ", channel " << c);
                        expectSameBits (expectedUp[c], up[c], "up");
                        expectSameBits (expectedDown[c], out[c], "down");
                        const auto stateOf = [&] (const std::vector<float>& s)
                        {
                            return std::vector<float> (s.begin() + c * sections,
                                                       s.begin() + (c + 1) * sections);
                        };
                        expectSameBits (reference[0][c].state, stateOf (upState), "up state");
                        expectSameBits (reference[1][c].state, stateOf (downState), "down state");
                        expectSameBits ({reference[1][c].delay}, {delay[c]}, "delayed output");
                    }
                }
            }
}
} // namespace polyphase_allpass_test
