/*
 * Checks a six-band equaliser against references computed separately: a plain biquad cascade for
 * the samples and cookbook formulas for the coefficients and the curve. The tests write sections,
 * modes and bypass flags straight into an AnalogEQ, then either run blocks through it or publish a
 * snapshot and read the response. Each band holds four section slots in two state sets, one per
 * channel, and the history in them carries over from block to block. Design changes reach the
 * curve through publishSnapshot, so it has to be called before the response is read.
 */
#include "tests/engine/dsp/EqReference.h"

#include "engine/dsp/AnalogEQ.h"
#include "engine/dsp/FilterFit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using dsp::AnalogEQ;
using dsp::BiquadCoeffs;
using dsp::MidBandType;

namespace
{

// A given seed repeats the same samples within one build. The standard leaves the distribution's
// algorithm open, so expected values must be computed from the samples and not written down as
// constants.
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> v ((size_t)n);
    for (auto& x : v)
        x = u (rng);
    return v;
}

// Comparing bytes is stricter than ==: it tells -0 from +0 and accepts NaNs with equal bits. The
// size check comes first so that memcmp cannot read past the shorter vector.
bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** A stable section with random poles and zeros inside the unit circle. */
BiquadCoeffs randomSection (std::mt19937& rng)
{
    std::uniform_real_distribution<double> radius (0.2, 0.95), angle (0.05, 3.0), gain (0.5, 1.5);
    // Each declarator is a full expression, so the draws happen in the written order. Reordering
    // them changes every section that a seed produces.
    const double rp = radius (rng), tp = angle (rng), rz = radius (rng), tz = angle (rng), g = gain (rng);
    // The order is b0, b1, b2, a1, a2 with a0 taken as 1. A conjugate pair at radius r and angle t
    // gives the terms -2 r cos t and r squared, so a pole radius of 0.95 at most keeps a2 at or
    // below 0.9025.
    return {g, -2.0 * g * rz * std::cos (tz), g * rz * rz, -2.0 * rp * std::cos (tp), rp * rp};
}

/** Reference transposed-direct-form-II cascade, written out for the test. */
struct RefStage
{
    // Five initialisers fill the coefficients and leave both states at zero. Copying a stage
    // copies its history too.
    double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
};

void refRun (std::vector<RefStage>& stages, std::vector<float>& x)
{
    // A whole block passes through one stage before the next stage starts. This equals running the
    // cascade sample by sample, because a stage depends on nothing but its own input and state.
    for (auto& st : stages)
        for (auto& sample : x)
        {
            const double in = sample;
            const double out = st.b0 * in + st.s1;
            // s1 must take the old s2 before the next line overwrites it; swapping the two lines
            // would remove one sample of delay.
            st.s1 = st.b1 * in - st.a1 * out + st.s2;
            st.s2 = st.b2 * in - st.a2 * out;
            // Rounding to float between stages is part of the reference. Keeping double here would
            // break the bitwise comparison with the engine.
            sample = (float)out;
        }
}

std::unique_ptr<AnalogEQ> makeEq()
{
    return std::make_unique<AnalogEQ>();
}

} // namespace

TEST (AnalogEQ, InitialStateIsTransparent)
{
    auto eq = makeEq();
    EXPECT_EQ (eq->rate, 44100.0);
    EXPECT_FALSE (eq->isAnyMidSide());
    EXPECT_EQ (eq->hcFitSections, 0);
    EXPECT_FALSE (eq->hcCache.valid || eq->mid1Cache.valid || eq->mid2Cache.valid || eq->highCache.valid);
    EXPECT_FALSE (eq->hcFitted || eq->mid1Fitted || eq->mid2Fitted || eq->highFitted);
    for (const auto& band : eq->bands)
        EXPECT_EQ (band.numStages, 1);
    // A bitwise match demands that the default sections pass samples through without any rounding,
    // in either state set and either pass.
    const auto input = noise (512, 1);
    for (int set : {0, 1})
        for (bool midPass : {true, false})
        {
            auto x = input;
            eq->applyChain (x.data(), (int)x.size(), set, midPass);
            EXPECT_TRUE (bitIdentical (x, input));
        }
    for (double f : {0.0, 100.0, 10000.0, 22000.0})
        EXPECT_EQ (eq->getMagnitudeResponse (f), std::complex<double> (1.0, 0.0));
}

TEST (AnalogEQ, ChainMatchesReferenceCascadeInProcessingOrder)
{
    auto eq = makeEq();
    std::mt19937 rng (42);
    // Indexed by band number, not by processing order: bands 0 and 1 are the two cuts and get four
    // sections, the others one.
    const int counts[6] = {4, 4, 1, 1, 1, 1};
    for (int b = 0; b < 6; ++b)
    {
        eq->bands[(size_t)b].numStages = counts[b];
        // All four slots are filled even where one is in use, so an engine that ran past numStages
        // would produce different samples.
        for (int k = 0; k < 4; ++k)
            eq->bands[(size_t)b].setStage (k, randomSection (rng));
    }
    // Reference order: low cut, low, mid 1, mid 2, high, high cut. The float rounding between
    // sections makes any other order differ in the last bits.
    std::vector<RefStage> ref;
    for (int b : {0, 2, 3, 4, 5, 1})
        for (int k = 0; k < counts[b]; ++k)
        {
            const auto& c = eq->bands[(size_t)b].stages[0][(size_t)k].coeffs;
            ref.push_back ({c.b0, c.b1, c.b2, c.a1, c.a2});
        }
    // Copied before the first run, so both references start from zero history, as the two state
    // sets of the engine do.
    auto refSet1 = ref;

    // Several blocks in a row show that the state carries over; a cascade that restarted at each
    // block would match in the first one alone.
    for (int block = 0; block < 3; ++block)
    {
        const auto input = noise (512, 10u + (unsigned)block);
        auto x = input, y = input;
        eq->applyChain (x.data(), (int)x.size(), 0, true);
        refRun (ref, y);
        EXPECT_TRUE (bitIdentical (x, y)) << "block " << block;

        // Set 1 keeps its own history.
        auto x1 = noise (512, 100u + (unsigned)block), y1 = x1;
        eq->applyChain (x1.data(), (int)x1.size(), 1, true);
        refRun (refSet1, y1);
        EXPECT_TRUE (bitIdentical (x1, y1)) << "block " << block;
    }
}

TEST (AnalogEQ, ModeTable)
{
    // A mid band that doubles the signal, in each mode, against the mid pass and the side pass.
    struct Row
    {
        int mode;
        bool midPass;
        float expected;
        bool anyMidSide;
    };
    // A stereo band acts in both passes, a mid band in the mid pass and a side band in the side
    // pass. Where the band is skipped, the ones must come out unchanged.
    const Row rows[] = {{AnalogEQ::stereo, true, 2.0f, false}, {AnalogEQ::stereo, false, 2.0f, false},
                        {AnalogEQ::mid, true, 2.0f, true},     {AnalogEQ::mid, false, 1.0f, true},
                        {AnalogEQ::side, true, 1.0f, true},    {AnalogEQ::side, false, 2.0f, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("mode " + std::to_string (row.mode) + (row.midPass ? " mid pass" : " side pass"));
        auto eq = makeEq();
        // A section with b0 = 2 and zeros elsewhere is a pure gain without memory, so the results
        // can be compared exactly.
        eq->bands[AnalogEQ::mid1].setStage (0, {2.0, 0.0, 0.0, 0.0, 0.0});
        eq->setMode (AnalogEQ::mid1, row.mode);
        EXPECT_EQ (eq->isAnyMidSide(), row.anyMidSide);
        std::vector<float> x (64, 1.0f);
        // The state set stays at 1 while the pass varies: which history is used and which modes
        // apply are separate arguments.
        eq->applyChain (x.data(), 64, 1, row.midPass);
        for (float v : x)
            ASSERT_EQ (v, row.expected);
        // The curve ignores the mode.
        eq->publishSnapshot();
        EXPECT_EQ (eq->getMagnitudeResponse (1000.0), std::complex<double> (2.0, 0.0));
    }
    // The answer must cover all bands. Returning the high cut to stereo leaves the low band on
    // mid, so it stays true until that one is changed back as well.
    auto eq = makeEq();
    eq->setMode (AnalogEQ::highCut, AnalogEQ::side);
    eq->setMode (AnalogEQ::lowBand, AnalogEQ::mid);
    eq->setMode (AnalogEQ::highCut, AnalogEQ::stereo);
    EXPECT_TRUE (eq->isAnyMidSide());
    eq->setMode (AnalogEQ::lowBand, AnalogEQ::stereo);
    EXPECT_FALSE (eq->isAnyMidSide());
}

TEST (AnalogEQ, MidSideFrameAppliesMidAndSideBands)
{
    // L = 1, R = 0 gives M = S = 0.5. A Mid band of gain 2 and a Side band of gain 3 give
    // M = 1, S = 1.5, so L = 2.5 and R = -0.5.
    auto eq = makeEq();
    eq->bands[AnalogEQ::mid1].setStage (0, {2.0, 0.0, 0.0, 0.0, 0.0});
    eq->bands[AnalogEQ::highBand].setStage (0, {3.0, 0.0, 0.0, 0.0, 0.0});
    eq->setMode (AnalogEQ::mid1, AnalogEQ::mid);
    eq->setMode (AnalogEQ::highBand, AnalogEQ::side);
    std::vector<float> l (32, 1.0f), r (32, 0.0f), m (32), s (32);
    for (size_t i = 0; i < 32; ++i)
    {
        // Halving here lets the plain sum and difference below restore left and right. The values
        // involved are exact in float, which permits EXPECT_EQ.
        m[i] = (l[i] + r[i]) * 0.5f;
        s[i] = (l[i] - r[i]) * 0.5f;
    }
    eq->applyChain (m.data(), 32, 0, true);
    eq->applyChain (s.data(), 32, 1, false);
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ (m[i] + s[i], 2.5f);
        EXPECT_EQ (m[i] - s[i], -0.5f);
    }
}

TEST (AnalogEQ, BypassLeavesSamplesAndCurveUntouched)
{
    auto eq = makeEq();
    std::mt19937 rng (3);
    for (auto& band : eq->bands)
    {
        // Every band gets four random sections, so a single one that slipped past its bypass flag
        // would alter both the samples and the curve.
        band.numStages = 4;
        for (int k = 0; k < 4; ++k)
            band.setStage (k, randomSection (rng));
    }
    for (auto& flag : eq->bypass)
        flag = true;
    const auto input = noise (256, 5);
    auto x = input;
    eq->applyChain (x.data(), 256, 0, true);
    EXPECT_TRUE (bitIdentical (x, input));
    // The curve must still be exactly 1 after publication, so the bypass flags have to take part
    // in what the snapshot yields.
    ASSERT_TRUE (eq->publishSnapshot());
    for (double f : {0.0, 50.0, 1000.0, 15000.0, 22049.0})
        EXPECT_EQ (eq->getMagnitudeResponse (f), std::complex<double> (1.0, 0.0));

    // One band bypassed: it drops out of both the signal and the curve.
    for (auto& flag : eq->bypass)
        flag = false;
    eq->bypass[AnalogEQ::mid2] = true;
    eq->reset();
    ASSERT_TRUE (eq->publishSnapshot());
    const auto snap = eq->getPublishedSnapshot();
    for (double f : {30.0, 1000.0, 12000.0})
    {
        // The expected magnitude is the product over the five remaining bands of four sections
        // each, 20 factors in all. The tolerance scales with it because the product can be far
        // from 1.
        double expected = 1.0;
        for (int b = 0; b < 6; ++b)
            if (b != AnalogEQ::mid2)
                for (int k = 0; k < 4; ++k)
                    expected *=
                        eqref::biquadMagnitude (eq->bands[(size_t)b].stages[0][(size_t)k].coeffs, f, 44100.0);
        EXPECT_NEAR (std::abs (eq->getMagnitudeResponse (f)), expected, 1e-9 * expected);
        // The static overload, given the published snapshot, must return exactly the same complex
        // value as the member function.
        EXPECT_EQ (AnalogEQ::getMagnitudeResponse (snap, f), eq->getMagnitudeResponse (f));
    }
}

TEST (AnalogEQ, EmptyBlockChangesNoState)
{
    auto eq = makeEq();
    eq->bands[AnalogEQ::lowCut].setStage (0, {0.5, 0.2, 0.1, -0.3, 0.1});
    auto x = noise (16, 9);
    eq->applyChain (x.data(), 16, 0, true);
    const double s1 = eq->bands[AnalogEQ::lowCut].stages[0][0].s1;
    const double s2 = eq->bands[AnalogEQ::lowCut].stages[0][0].s2;
    // Without some history the comparison below would prove nothing, since cleared states would
    // equal the saved ones.
    ASSERT_NE (s1, 0.0);
    eq->applyChain (x.data(), 0, 0, true);
    // A negative length has to count as empty and not be converted to a huge unsigned count.
    eq->applyChain (x.data(), -5, 0, true);
    EXPECT_EQ (eq->bands[AnalogEQ::lowCut].stages[0][0].s1, s1);
    EXPECT_EQ (eq->bands[AnalogEQ::lowCut].stages[0][0].s2, s2);
}

TEST (AnalogEQ, NonFiniteStateIsResetByTheEndOfTheBlock)
{
    auto eq = makeEq();
    std::mt19937 rng (11);
    for (auto& band : eq->bands)
    {
        band.numStages = 2;
        band.setStage (0, randomSection (rng));
        band.setStage (1, randomSection (rng));
    }
    // Give set 1 some history that must survive.
    auto other = noise (64, 2);
    eq->applyChain (other.data(), 64, 1, true);
    // Set 1 is not processed again in this test, so its state must match exactly at the end, even
    // though set 0 is reset twice.
    const double set1State = eq->bands[AnalogEQ::mid1].stages[1][0].s1;

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        auto x = noise (128, 4);
        // The bad sample sits at index 40 of 128, so the feedback has 87 more samples in which to
        // spread it. The output of this block is not checked; the states after it are.
        x[40] = bad;
        eq->applyChain (x.data(), 128, 0, true);
        // The loop visits the unused slots as well as the two active ones.
        for (const auto& band : eq->bands)
            for (const auto& st : band.stages[0])
            {
                EXPECT_TRUE (std::isfinite (st.s1));
                EXPECT_TRUE (std::isfinite (st.s2));
            }
        // A NaN left in s1 would enter every following output through the recursion, so a finite
        // second block confirms that the channel has recovered.
        auto next = noise (128, 5);
        eq->applyChain (next.data(), 128, 0, true);
        for (float v : next)
            ASSERT_TRUE (std::isfinite (v));
    }
    EXPECT_EQ (eq->bands[AnalogEQ::mid1].stages[1][0].s1, set1State);
}

TEST (AnalogEQ, PrepareZeroesStatesAndKeepsDesigns)
{
    auto eq = makeEq();
    const BiquadCoeffs c{0.5, 0.2, 0.1, -0.3, 0.1};
    eq->bands[AnalogEQ::highBand].setStage (0, c);
    // The flag is set by hand, without a design, to show that prepare leaves it alone.
    eq->mid1Fitted = true;
    auto x = noise (32, 1);
    // Both sets need history first, or finding zeros afterwards would say nothing about prepare.
    eq->applyChain (x.data(), 32, 0, true);
    eq->applyChain (x.data(), 32, 1, true);
    eq->prepare (96000.0);
    EXPECT_EQ (eq->rate, 96000.0);
    EXPECT_TRUE (eq->mid1Fitted);
    for (const auto& band : eq->bands)
        for (const auto& set : band.stages)
            for (const auto& st : set)
            {
                EXPECT_EQ (st.s1, 0.0);
                EXPECT_EQ (st.s2, 0.0);
            }
    // The coefficients survive the change from 44100 to 96000 Hz untouched: prepare does not
    // redesign the bands, so a filter meant for the old rate stays as it was.
    EXPECT_EQ (eq->bands[AnalogEQ::highBand].stages[1][0].coeffs, c);
}

TEST (AnalogEQ, ResponseIsTheProductOfActiveStages)
{
    auto eq = makeEq();
    // The rate enters the response, so it has to be set before publishing and must match the one
    // given to the reference formulas.
    eq->rate = 48000.0;
    // Low cut: a cookbook high-pass, whose DC gain is exactly 0.
    const auto hp = eqref::cookbookHighPass (80.0, 0.7071, 48000.0);
    eq->bands[AnalogEQ::lowCut].setStage (0, {hp.b0, hp.b1, hp.b2, hp.a1, hp.a2});
    const auto pk = eqref::cookbookPeak (2000.0, 6.0, 1.0, 48000.0);
    eq->bands[AnalogEQ::mid1].setStage (0, {pk.b0, pk.b1, pk.b2, pk.a1, pk.a2});
    eq->setMode (AnalogEQ::mid1, AnalogEQ::side); // a Side band still enters the curve
    // Stages beyond numStages do not count.
    eq->bands[AnalogEQ::highCut].setStage (1, {5.0, 0.0, 0.0, 0.0, 0.0});

    // Nothing is visible before publication.
    EXPECT_EQ (eq->getMagnitudeResponse (2000.0), std::complex<double> (1.0, 0.0));
    ASSERT_TRUE (eq->publishSnapshot());
    EXPECT_FALSE (eq->publishSnapshot()); // unchanged: nothing to publish

    // The numerator of the high-pass sums to zero at 0 Hz, and a zero factor makes the whole
    // product zero whatever the bell contributes.
    EXPECT_EQ (std::abs (eq->getMagnitudeResponse (0.0)), 0.0);
    for (double f : {20.0, 80.0, 500.0, 2000.0, 9000.0, 23000.0})
    {
        SCOPED_TRACE (f);
        const double expected = eqref::biquadMagnitude (hp.b0, hp.b1, hp.b2, hp.a1, hp.a2, f, 48000.0)
                                * eqref::biquadMagnitude (pk.b0, pk.b1, pk.b2, pk.a1, pk.a2, f, 48000.0);
        // The tolerance is relative because the low cut makes some values small: at 20 Hz, two
        // octaves below its corner, it passes about one sixteenth.
        EXPECT_NEAR (std::abs (eq->getMagnitudeResponse (f)), expected, 1e-8 * expected);
    }
    // The bell's gain at its centre.
    eq->bypass[AnalogEQ::lowCut] = true;
    // With the low cut bypassed the bell stands alone, so the level at its centre is the 6 dB it
    // was designed for.
    ASSERT_TRUE (eq->publishSnapshot());
    EXPECT_NEAR (20.0 * std::log10 (std::abs (eq->getMagnitudeResponse (2000.0))), 6.0, 1e-9);
}

TEST (AnalogEQ, BellQByType)
{
    struct Row
    {
        MidBandType type;
        double q;
        double gainDb;
        double expected;
    };
    // The aType rows give 0.9 whatever the Q. The nEq rows fit q + 0.15 |gain| held within 0.3 to
    // 12: 1 + 0.9 = 1.9, 10 + 2.7 is cut to 12, and 0.1 is raised to 0.3. An unknown type value
    // follows the nEq rule, as -6 dB giving 1.9 shows.
    const Row rows[] = {
        {MidBandType::aType, 0.1, 6.0, 0.9},  {MidBandType::aType, 10.0, -12.0, 0.9},
        {MidBandType::brit, 1.0, 6.0, 1.2},   {MidBandType::brit, 10.0, 0.0, 12.0},
        {MidBandType::nEq, 10.0, 18.0, 12.0}, {MidBandType::nEq, 10.0, -18.0, 12.0},
        {MidBandType::nEq, 0.1, 0.0, 0.3},    {MidBandType::nEq, 1.0, 6.0, 1.9},
        {(MidBandType)7, 1.0, -6.0, 1.9},
    };
    for (const auto& r : rows)
        EXPECT_NEAR (AnalogEQ::bellQ (r.gainDb, r.q, r.type), r.expected, 1e-12);
}

TEST (AnalogEQ, DesignBellBelowATenthOfTheRateIsTheCookbookBell)
{
    auto eq = makeEq();
    eq->rate = 48000.0;
    struct Row
    {
        MidBandType type;
        double freqHz, gainDb, q, qEff;
    };
    // The last row lies just under the 4800 Hz boundary; its effective Q is 1 + 0.15 * 3 = 1.45.
    const Row rows[] = {
        {MidBandType::nEq, 1000.0, 18.0, 10.0, 12.0}, {MidBandType::nEq, 300.0, 0.0, 0.1, 0.3},
        {MidBandType::brit, 2500.0, -6.0, 1.0, 1.2},  {MidBandType::aType, 4000.0, 9.0, 0.1, 0.9},
        {MidBandType::aType, 4000.0, 9.0, 10.0, 0.9}, {MidBandType::nEq, 4799.99, 3.0, 1.0, 1.45}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.freqHz);
        // Starting from true proves that designBell writes the flag on the unfitted path too.
        bool fitted = true;
        const BiquadCoeffs c = eq->designBell (r.freqHz, r.gainDb, r.q, r.type, BiquadCoeffs{}, fitted);
        EXPECT_FALSE (fitted);
        // The reference takes the effective Q, so this also checks that designBell applies the
        // mapping from bellQ.
        const auto ref = eqref::cookbookPeak (r.freqHz, r.gainDb, r.qEff, 48000.0);
        EXPECT_NEAR (c.b0, ref.b0, 1e-12);
        EXPECT_NEAR (c.b1, ref.b1, 1e-12);
        EXPECT_NEAR (c.b2, ref.b2, 1e-12);
        EXPECT_NEAR (c.a1, ref.a1, 1e-12);
        EXPECT_NEAR (c.a2, ref.a2, 1e-12);
    }
}

TEST (AnalogEQ, DesignBellFitsFromATenthOfTheRate)
{
    auto eq = makeEq();
    eq->rate = 48000.0;
    bool fitted = false;
    // Exactly one tenth of the rate takes the fitted path.
    const BiquadCoeffs c = eq->designBell (4800.0, 9.0, 2.0, MidBandType::nEq, BiquadCoeffs{}, fitted);
    EXPECT_TRUE (fitted);
    // The fit receives the effective Q, here 2 + 0.15 * 9 = 3.35, and a null pointer because there
    // is no earlier fit to start from.
    EXPECT_EQ (c, dsp::fit::design ({2, 4800.0, 2.0 + 0.15 * 9.0, 9.0}, 48000.0, nullptr).coeffs);

    // With the fitted flag set, the band's coefficients are the warm start.
    const BiquadCoeffs warm = c;
    // fitted is both input and output: it is still true from the first call, and that is what
    // makes designBell use warm.
    const BiquadCoeffs d = eq->designBell (5000.0, 9.0, 2.0, MidBandType::nEq, warm, fitted);
    EXPECT_TRUE (fitted);
    EXPECT_EQ (d, dsp::fit::design ({2, 5000.0, 2.0 + 0.15 * 9.0, 9.0}, 48000.0, &warm).coeffs);

    // The fitted bell follows the analogue bell where the cookbook one cramps.
    const BiquadCoeffs e = eq->designBell (18000.0, 12.0, 1.0, MidBandType::brit, BiquadCoeffs{}, fitted);
    EXPECT_TRUE (fitted);
    // The fit is approximate, hence half a decibel of tolerance at a centre of 0.375 times the
    // rate.
    EXPECT_NEAR (20.0 * std::log10 (eqref::biquadMagnitude (e, 18000.0, 48000.0)), 12.0, 0.5);
}

TEST (AnalogEQ, BellFallbackIsLimitedBelowNyquist)
{
    const double rate = 48000.0;
    // Above half the rate the plain peaking formula has poles outside the unit circle.
    const auto unlimited = eqref::cookbookPeak (0.6 * rate, 12.0, 2.0, rate);
    // Confirms the premise: if the unlimited formula were stable here, the checks below would not
    // show that the limit matters.
    ASSERT_GE (eqref::largestRootMagnitude (unlimited.a1, unlimited.a2), 1.0);
    for (double fraction : {0.45, 0.49, 0.5, 0.6, 0.9, 1.7})
    {
        SCOPED_TRACE (fraction);
        const BiquadCoeffs c = AnalogEQ::cookbookBell (fraction * rate, 12.0, 2.0, rate);
        EXPECT_TRUE (c.isStable());
        // Fractions above 0.49 are held there, so 0.5 and 1.7 both give the bell at 23520 Hz,
        // while 0.45 passes unchanged.
        const auto ref = eqref::cookbookPeak (std::min (fraction, 0.49) * rate, 12.0, 2.0, rate);
        EXPECT_NEAR (c.a1, ref.a1, 1e-12);
        EXPECT_NEAR (c.a2, ref.a2, 1e-12);
    }
    // Whatever path designBell takes above 0.1 rate, its section is stable and finite.
    auto eq = makeEq();
    eq->rate = rate;
    for (double fraction : {0.3, 0.49, 0.5, 0.6, 0.9})
        for (double q : {0.1, 1.0, 10.0})
        {
            // Reset for each combination, so that no call takes the default coefficients for a
            // warm start.
            bool fitted = false;
            const BiquadCoeffs c =
                eq->designBell (fraction * rate, 18.0, q, MidBandType::nEq, BiquadCoeffs{}, fitted);
            EXPECT_TRUE (c.isFinite() && c.isStable()) << fraction << " " << q;
        }
    // Non-finite input never gives NaN coefficients.
    bool fitted = true;
    // An infinite gain must end on the unfitted path, with fitted cleared, and still give usable
    // coefficients.
    const BiquadCoeffs n = eq->designBell (10000.0, std::numeric_limits<double>::infinity(), 1.0,
                                           MidBandType::nEq, BiquadCoeffs{}, fitted);
    EXPECT_FALSE (fitted);
    EXPECT_TRUE (n.isFinite() && n.isStable());
}

// The stereo path (both channels side by side, the cascade run sample by sample) gives the same
// bits as the per-channel chain with set 0 on the left and set 1 on the right, for any section
// count, any bypass pattern, block lengths around its 256-frame passes and a non-finite sample
// that must clear one channel's states only.
TEST (AnalogEQ, StereoPathMatchesPerChannelChains)
{
    struct Case
    {
        std::array<int, 6> stages;
        std::array<bool, 6> bypass;
        int length;
        int badSample; // -1: none; else a NaN in the right channel here
    };
    // The lengths surround the 256-frame pass: 512 is two full passes, 257 leaves one frame over,
    // 1000 leaves 232, and 1 is the shortest block. Bypass is tried with none, some and all of the
    // bands.
    const Case cases[]{
        {{1, 1, 1, 1, 1, 1}, {}, 512, -1},
        {{4, 4, 1, 1, 1, 1}, {}, 1000, -1},
        {{2, 3, 1, 1, 1, 1}, {false, true, false, true, false, false}, 257, -1},
        {{4, 1, 1, 1, 1, 1}, {false, false, true, true, true, false}, 1, -1},
        {{1, 1, 1, 1, 1, 1}, {true, true, true, true, true, true}, 64, -1},
        {{3, 2, 1, 1, 1, 1}, {}, 256, 100},
    };
    std::mt19937 rng (77);
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (index++);
        auto stereo = makeEq();
        auto single = makeEq();
        for (size_t b = 0; b < 6; ++b)
        {
            for (auto* eq : {stereo.get(), single.get()})
            {
                eq->bands[b].numStages = c.stages[b];
                eq->bypass[b] = c.bypass[b];
            }
            for (int k = 0; k < 4; ++k)
            {
                // Drawn once and given to both objects; two separate draws would advance the
                // generator and make the filters differ.
                const auto section = randomSection (rng);
                stereo->bands[b].setStage (k, section);
                single->bands[b].setStage (k, section);
            }
        }
        for (int block = 0; block < 3; ++block)
        {
            auto left = noise (c.length, 100u + (unsigned)block),
                 right = noise (c.length, 200u + (unsigned)block);
            // The NaN arrives in the middle block: the first one builds up history and the last
            // one shows that both paths recover alike.
            if (block == 1 && c.badSample >= 0)
                right[(size_t)c.badSample] = std::numeric_limits<float>::quiet_NaN();
            // Both paths work in place, so the inputs are copied before either of them runs.
            auto l = left, r = right;
            stereo->applyStereo (l.data(), r.data(), c.length);
            single->applyChain (left.data(), c.length, 0, true);
            single->applyChain (right.data(), c.length, 1, true);
            // Same bits, or NaN in both (which NaN an operation passes on may depend on the
            // operand order the compiler picks).
            const auto same = [] (const std::vector<float>& a, const std::vector<float>& b)
            {
                for (size_t i = 0; i < a.size(); ++i)
                    if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0
                        && !(std::isnan (a[i]) && std::isnan (b[i])))
                        return false;
                return a.size() == b.size();
            };
            EXPECT_TRUE (same (l, left)) << "block " << block;
            EXPECT_TRUE (same (r, right)) << "block " << block;
            for (size_t b = 0; b < 6; ++b)
                for (size_t set = 0; set < 2; ++set)
                    for (size_t k = 0; k < 4; ++k)
                    {
                        // EXPECT_EQ fails for NaN even when both sides hold one, so this also
                        // requires the states to be free of NaN at the end of the block with the
                        // bad sample.
                        EXPECT_EQ (stereo->bands[b].stages[set][k].s1, single->bands[b].stages[set][k].s1);
                        EXPECT_EQ (stereo->bands[b].stages[set][k].s2, single->bands[b].stages[set][k].s2);
                    }
        }
    }
}
