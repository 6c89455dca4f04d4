/*
 * Sets parameters on a prepared processor, calls updateParameters and reads the engine state that
 * results: preamp grade, oversampling factor, gain ramp, filter sections, and counts of resets and
 * designs. No audio is processed here, so ramps stay at their starting point and counters move
 * only through prepare and updateParameters. Within a test the settings carry over from one step
 * or row to the next, so the order of the steps matters.
 */
#include "tests/engine/ProcessorFixture.h"

#include <cmath>

namespace
{
struct MappingTest : ProcessorFixture
{
};

/** The Q of a cookbook high-pass section, recovered from its coefficients:
    a2 = (1 - alpha) / (1 + alpha), alpha = sin w / (2 Q). */
double sectionQ (const dsp::BiquadCoeffs& c, double fc, double rate)
{
    // Solves the a2 formula for alpha. The rate must be the one the section was designed at: for
    // 100 Hz at 48 kHz, an a2 of 0.98173 gives alpha 0.00922 and a Q of 0.71.
    const double alpha = (1.0 - c.a2) / (1.0 + c.a2);
    return std::sin (2.0 * juce::MathConstants<double>::pi * fc / rate) / (2.0 * alpha);
}
} // namespace

TEST_F (MappingTest, GradeAndEffectiveFactorTable)
{
    prepare (48000.0, 256);
    struct Row
    {
        const char* name;
        // Plain parameter values: type and osMode are choice indices, and osMode asks for a factor
        // of 2^osMode, so 3 means 8x.
        float circuit, hq, bypass, type, osMode;
        bool expectHq, expectReduced;
        int factor;
    };
    // The reduced model runs only with the circuit on, HQ off, and a preamp that is neither Off
    // nor bypassed; the other circuit rows expect preamp.hq, even with the HQ parameter at 0. The
    // raise from 1x to 2x follows the HQ parameter, not preamp.hq: "circuit, Off" stays at 1x.
    const Row rows[] = {
        {"static", 0, 1, 0, 1, 0, false, false, 1},
        {"static ignores HQ", 0, 0, 0, 2, 2, false, false, 4},
        {"reduced", 1, 0, 0, 1, 0, false, true, 1},
        {"reduced at 8x", 1, 0, 0, 4, 3, false, true, 8},
        {"circuit, Off", 1, 0, 0, 0, 0, true, false, 1},
        {"circuit, bypassed", 1, 0, 1, 3, 1, true, false, 2},
        {"HQ raises 1x", 1, 1, 0, 2, 0, true, false, 2},
        {"HQ raises 1x when bypassed", 1, 1, 1, 2, 0, true, false, 2},
        {"HQ raises 1x with Off", 1, 1, 0, 0, 0, true, false, 2},
        {"HQ keeps 2x", 1, 1, 0, 1, 1, true, false, 2},
        {"HQ keeps 4x", 1, 1, 0, 1, 2, true, false, 4},
        {"HQ keeps 8x", 1, 1, 0, 1, 3, true, false, 8},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        set ("preampCircuit", r.circuit);
        set ("preampHQ", r.hq);
        set ("preampBypass", r.bypass);
        set ("preampType", r.type);
        set ("oversampleMode", r.osMode);
        proc->updateParameters();
        EXPECT_EQ (proc->preamp.hq, r.expectHq);
        EXPECT_EQ (proc->reduced.active, r.expectReduced);
        EXPECT_EQ (proc->effectiveFactor.load(), r.factor);
        EXPECT_EQ (dsp::MultirateEngine::factorOfStage (proc->multirate.stage), r.factor);
        // Both engines must run at the raised rate, for example 384 kHz at 8x, or their filters
        // would be tuned for the wrong frequency.
        EXPECT_DOUBLE_EQ (proc->eq.rate, 48000.0 * r.factor);
        EXPECT_DOUBLE_EQ (proc->preamp.rate, 48000.0 * r.factor);
    }
}

TEST_F (MappingTest, PadAndGain)
{
    prepare (44100.0, 64);
    struct Row
    {
        float pad, gain, expectDb;
    };
    // The pad is added to the gain in decibels: 24 - 20 = 4, -12 + 10 = -2, and Unity leaves 7.5
    // as it is.
    for (const auto& r : {Row{0, 24, 4}, Row{2, -12, -2}, Row{1, 7.5f, 7.5f}})
    {
        set ("preampPad", r.pad);
        set ("preampGain", r.gain);
        proc->updateParameters();
        EXPECT_NEAR (proc->preamp.gainDb, r.expectDb, 1e-5);
    }
}

TEST_F (MappingTest, OversamplerResetsOnlyOnChange)
{
    prepare (44100.0, 64);
    auto resets = [&] { return proc->multirate.resetCount; };
    // The count is compared with a starting value, so resets made by prepare do not matter.
    int before = resets();
    proc->updateParameters();
    EXPECT_EQ (resets(), before) << "no change, no reset";

    set ("oversampleFilter", 1);
    proc->updateParameters();
    EXPECT_EQ (resets(), before + 1);

    before = resets();
    set ("oversampleFilter", 0);
    set ("oversampleMode", 3);
    proc->updateParameters();
    EXPECT_EQ (resets(), before + 2) << "filter and factor changed in one block";
}

TEST_F (MappingTest, ReducedModelRamp)
{
    prepare (44100.0, 64);
    set ("preampCircuit", 1);
    set ("preampHQ", 0);
    set ("preampType", 1);
    proc->updateParameters();
    ASSERT_TRUE (proc->reduced.active);
    EXPECT_EQ (proc->reduced.rampLength, 882) << "20 ms at 44.1 kHz, 1x";
    EXPECT_FLOAT_EQ (proc->reduced.rampGain, 1.0f);

    set ("preampGain", 12.0f);
    proc->updateParameters();
    // 12 dB as a linear gain, 10^(12 / 20), about 3.98; the pad is at its Unity default and adds
    // nothing.
    const float target = std::pow (10.0f, 0.6f);
    EXPECT_NEAR (proc->reduced.rampTarget, target, 1e-5);
    EXPECT_EQ (proc->reduced.rampLeft, 882);
    // The ramp starts from a gain of 1, so its multiplier, about 1.00157, taken to the power of
    // all 882 steps must arrive at the target.
    EXPECT_NEAR (std::pow ((double)proc->reduced.rampMultiplier, 882.0), target, 1e-3) << "geometric ramp";

    // A new type jumps to the gain without a ramp.
    set ("preampType", 3);
    proc->updateParameters();
    // The previous ramp still had all its steps left, so this also shows that a type change drops
    // a ramp in progress.
    EXPECT_EQ (proc->reduced.rampLeft, 0);
    EXPECT_NEAR (proc->reduced.rampGain, target, 1e-5);

    set ("oversampleMode", 2);
    proc->updateParameters();
    EXPECT_EQ (proc->reduced.rampLength, 3528) << "floor (4 x 44100 x 0.02)";
}

TEST_F (MappingTest, CutSectionQs)
{
    prepare (48000.0, 64);
    set ("lcFreq", 100.0f);
    // The parameter snaps the 0.707 default to 0.71; the Qs below are worked out for 0.71.
    struct Row
    {
        float q;
        int slope;
        std::vector<double> qs;
    };
    // Several sections take q x sqrt (2) x a base Q for each one, such as 0.71 x 1.41421 = 1.0041
    // at slope 2. A single section matches q x q x sqrt (2), which gives 141.42 for 10. Results
    // below 0.1 are held there: 0.01414 at slope 0 and 0.0765 at slope 3.
    const Row rows[] = {
        {0.707f, 0, {0.71291}},
        {0.707f, 1, {0.71001, 0.71001}},
        {0.707f, 2, {1.0041, 0.50205, 1.0041}},
        {0.707f, 3, {1.31192, 0.54342, 0.54342, 1.31192}},
        {10.0f, 0, {141.42}},
        {0.1f, 0, {0.1}},
        {0.1f, 3, {0.18478, 0.1, 0.1, 0.18478}},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "q " << r.q << " slope " << r.slope);
        set ("lcQ", r.q);
        set ("lcSlope", (float)r.slope);
        proc->updateParameters();
        const auto& band = proc->eq.bands[dsp::AnalogEQ::lowCut];
        // The loop reads one stage for each expected Q, so the counts have to agree first.
        ASSERT_EQ (band.numStages, (int)r.qs.size());
        for (size_t k = 0; k < r.qs.size(); ++k)
            EXPECT_NEAR (sectionQ (band.stages[0][k].coeffs, 100.0, 48000.0), r.qs[k], 2e-4 * r.qs[k]) << k;
    }
}

TEST_F (MappingTest, CachedBandsRedesignOnlyOnChange)
{
    prepare (48000.0, 64);
    // Every expected count below is relative to this one: one band changes, then two more, then
    // all four caches miss, making 1 + 2 + 4 = 7.
    const auto designs = proc->getDesignCount();
    proc->updateParameters();
    proc->updateParameters();
    EXPECT_EQ (proc->getDesignCount(), designs) << "nothing changed, nothing designed";

    set ("hcFreq", 12000.0f);
    proc->updateParameters();
    EXPECT_EQ (proc->getDesignCount(), designs + 1);
    set ("mid2Gain", 3.0f);
    set ("highType", 2.0f);
    proc->updateParameters();
    EXPECT_EQ (proc->getDesignCount(), designs + 3);

    set ("oversampleMode", 1);
    proc->updateParameters();
    EXPECT_EQ (proc->getDesignCount(), designs + 7) << "a new processing rate misses all four caches";
}

TEST_F (MappingTest, FittedAndCookbookBands)
{
    prepare (44100.0, 64);
    set ("hcFreq", 30000.0f);
    set ("hcSlope", 3.0f);
    set ("mid1Freq", 3000.0f);
    set ("mid1Gain", 6.0f);
    set ("highFreq", 15000.0f);
    set ("highGain", -6.0f);
    proc->updateParameters();
    // The limit is a tenth of the 44.1 kHz rate, and this cutoff even lies above Nyquist at 22.05
    // kHz.
    EXPECT_TRUE (proc->eq.hcFitted) << "30 kHz >= 4410 Hz: fitted";
    EXPECT_EQ (proc->eq.hcFitSections, 4);
    EXPECT_FALSE (proc->eq.mid1Fitted) << "3 kHz < 4410 Hz: cookbook";
    EXPECT_TRUE (proc->eq.highFitted);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (proc->eq.bands[dsp::AnalogEQ::highCut].stages[0][(size_t)k].coeffs.isStable());

    // The fitted high shelf follows the analogue shelf near Nyquist, where a cookbook one cramps.
    set ("hcBypass", 1);
    // With the other five bands bypassed, the response read below is that of the high shelf alone.
    set ("lcBypass", 1);
    set ("mid1Bypass", 1);
    set ("mid2Bypass", 1);
    set ("lowBypass", 1);
    proc->updateParameters();
    // A is the square root of the shelf's linear gain, hence the 40. The transfer function is 1 at
    // s = 0 and tends to A squared, or -6 dB, far above f0; at 18 kHz, where s = 1.2j, it gives
    // about -3.5 dB.
    const double f = 18000.0, f0 = 15000.0, A = std::pow (10.0, -6.0 / 40.0), q = 0.5;
    const std::complex<double> s (0.0, f / f0);
    const auto analogue = A * (A * s * s + s * std::sqrt (A) / q + 1.0) / (s * s + s * std::sqrt (A) / q + A);
    const double analogueDb = 20.0 * std::log10 (std::abs (analogue));
    const double ourDb = 20.0 * std::log10 (std::abs (proc->eq.getMagnitudeResponse (f)));
    EXPECT_NEAR (ourDb, analogueDb, 0.3);
}
