#include "tests/engine/SpectrumProbe.h"
#include "tests/engine/StaticCurves.h"

#include "engine/dsp/PreampEngine.h"
#include "engine/dsp/StaticStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using dsp::PreampEngine;
namespace shaping = dsp::shaping;

PreampEngine makeEngine (int type, double rate = 48000.0)
{
    PreampEngine e;
    e.prepare (rate);
    e.type = type;
    e.runStaticChangeActions();
    return e;
}

std::vector<double> sine (double amp, double freq, double rate, size_t n)
{
    std::vector<double> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (double)(float)(amp * std::sin (2.0 * std::numbers::pi * freq * (double)i / rate));
    return x;
}

// Runs the engine over x (channel 0, constant gain g) and returns the outputs.
std::vector<double> run (PreampEngine& e, const std::vector<double>& x, float g, bool fallback = false)
{
    std::vector<double> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = e.processStaticSample (0, (float)x[i], g, fallback);
    return y;
}

std::vector<double> tail (const std::vector<double>& v, size_t n)
{
    return {v.end() - (long)n, v.end()};
}

const char* typeName (int t)
{
    switch (t)
    {
        case 1:
            return "Brit";
        case 2:
            return "N-Type";
        case 3:
            return "FSF";
        case 4:
            return "A-Type";
        default:
            return "other";
    }
}

// The memoryless curve of a type (for N-Type, the settled response to an input that repeats
// every `period` samples).
std::vector<double> plainCurve (int type, const std::vector<double>& x, float g, size_t period = 0)
{
    if (type == PreampEngine::typeNType)
        return ref::nTypePeriodic (x, g, period);
    std::vector<double> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = type == PreampEngine::typeBrit  ? ref::brit (x[i], g)
               : type == PreampEngine::typeFsf ? ref::fsf (x[i], g)
                                               : ref::aType (x[i], g);
    return y;
}
} // namespace

//==================================================================================================
TEST (PreampSolvers, SolveLegLeavesTinyResidual)
{
    const double as[] = {-40.0, -12.0, -0.3, 0.0, 1e-7, 0.4, 3.0, 19.0, 40.0};
    const double bs[] = {0.0, 1e-12, 0.05, 0.85, 3.66, 19.0};
    for (double a : as)
        for (double b : bs)
        {
            SCOPED_TRACE (testing::Message() << "a " << a << " b " << b);
            const double E = shaping::solveLeg (a, b);
            const double c = std::log (E);
            if (c >= 20.0 - 1e-12)
            {
                // The exponent is capped at 20: only when the true root lies beyond it.
                EXPECT_GT (a - b * (std::exp (20.0) - 1.0), 20.0);
                continue;
            }
            EXPECT_NEAR (c + b * (E - 1.0) - a, 0.0, 1e-10 * (1.0 + std::abs (a)));
            EXPECT_NEAR (E, ref::leg (a, b), 1e-10 * E);
        }
}

TEST (PreampSolvers, BritLegPairMatchesTwoSolveLegCalls)
{
    // The Brit chain's first sample is the plain leg-pair curve built from solveLeg itself.
    for (float g : {0.3f, 1.0f, 6.0f, 100.0f})
        for (double x : {-0.9, -0.05, 0.02, 0.4, 1.7})
        {
            SCOPED_TRACE (testing::Message() << "g " << g << " x " << x);
            PreampEngine e;
            e.prepare (48000.0);
            e.type = PreampEngine::typeBrit;
            e.runStaticChangeActions();
            const double A = std::max (1.0f, g), R = std::min (20.0, std::pow (A, 0.7)),
                         beta = 20.0 / R - 1.0;
            const double u = 20.0 * std::min (g, 1.0f) * x;
            const double legs =
                0.5 * (1.0015 * shaping::solveLeg (u, beta) - shaping::solveLeg (-u, beta) - 0.0015);
            const double expected = ref::rail (A / R * ref::rail (legs, 1.2), 1.2);
            // The rails are written differently here (pow against repeated squaring).
            EXPECT_NEAR (e.processBrit (0, x, g, false), expected, 1e-13 * std::abs (expected));
        }
}

TEST (PreampSolvers, SolveLoopSettlesOnTheLoopEquation)
{
    struct Case
    {
        double x, k, gain, legB;
    };
    // Loop 1 of the N-Type chain at loop gains 1, 10 and 180, and loop 2.
    const Case cases[] = {{0.01, 0.995, 300.0, 0.5},
                          {-0.3, 0.995, 300.0, 0.5},
                          {0.05, 0.095, 300.0, 0.5},
                          {-0.2, 0.095, 300.0, 0.5},
                          {0.02, 1.0 / 180.0 - 0.005, 300.0, 0.5},
                          {0.4, 0.95, 60.0, 2.0},
                          {-1.2, 0.95, 60.0, 2.0},
                          {3.0, 0.95, 60.0, 2.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "x " << c.x << " k " << c.k << " gain " << c.gain);
        double state = 0.0;
        double e = 0.0;
        // Per sample the previous solution is the start: a held input converges within a few calls.
        for (int i = 0; i < 4; ++i)
            e = shaping::solveLoop (c.x, c.k, c.gain, c.legB, state);
        EXPECT_EQ (state, e);
        EXPECT_NEAR (e, ref::loop (c.x, c.k, c.gain, c.legB), 1e-9 * (1.0 + std::abs (e)));
    }
    // A solution beyond the limits is held at +-8.
    double state = 0.0;
    for (int i = 0; i < 8; ++i)
        shaping::solveLoop (1.0, 0.0, 300.0, 0.5, state);
    EXPECT_EQ (state, 8.0);
}

//==================================================================================================
TEST (PreampStatic, ConstantInputsSettleOnThePlainCurve)
{
    const float gains[] = {0.5f, 1.0f, 4.0f, 30.0f};
    const double inputs[] = {-1.5, -0.2, -0.01, 0.0, 0.003, 0.25, 0.8, 2.0};
    for (int type : {1, 3, 4})
        for (float g : gains)
            for (double x : inputs)
            {
                SCOPED_TRACE (testing::Message() << typeName (type) << " g " << g << " x " << x);
                auto e = makeEngine (type);
                const auto y = run (e, std::vector<double> (64, x), g);
                const double expected = plainCurve (type, {x}, g)[0];
                EXPECT_NEAR (y.back(), expected, 2e-7 * std::abs (expected) + 1e-12);
                // The first sample after a reset is the plain output as well (no averaging yet).
                EXPECT_NEAR (y.front(), expected, 2e-7 * std::abs (expected) + 1e-12);
            }
}

TEST (PreampStatic, NTypeCouplingRemovesAHeldInput)
{
    // Two 1.5 Hz coupling high-passes: a held input decays to 0 (time constant 1/(3 pi) s).
    for (double x : {-0.8, 0.05, 0.6})
    {
        SCOPED_TRACE (x);
        auto e = makeEngine (PreampEngine::typeNType, 4000.0);
        const auto y = run (e, std::vector<double> (20000, x), 2.0f);
        EXPECT_NE (y.front(), 0.0);
        EXPECT_NEAR (y.back(), 0.0, 1e-7);
    }
}

TEST (PreampStatic, SmallSignalGain)
{
    // Expected small-signal gain per type: Brit 1.00075 g; N-Type g up to 180 (loop 1 is capped
    // there); FSF and A-Type g.
    const float gains[] = {0.25f, 1.0f, 3.16f, 20.0f, 200.0f};
    const double rate = 48000.0;
    for (int type : {1, 2, 3, 4})
        for (float g : gains)
        {
            SCOPED_TRACE (testing::Message() << typeName (type) << " g " << g);
            double expected = g;
            if (type == PreampEngine::typeBrit)
                expected = 1.00075 * g;
            if (type == PreampEngine::typeNType)
            {
                // Two coupling high-passes y = u - l, l += c (u - l), c = 1 - exp(-3 pi / rate):
                // H(z) = 1 - c / (1 - (1 - c) z^-1) each, about -0.0009 dB at 1 kHz.
                const double c = 1.0 - std::exp (-3.0 * std::numbers::pi / rate);
                const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * 1000.0 / rate);
                const double coupling = std::abs (1.0 - c / (1.0 - (1.0 - c) * z1));
                expected = std::min (g, 180.0f) * coupling * coupling;
            }
            const double amp = 1e-5 / std::max (1.0f, g);
            auto e = makeEngine (type, rate);
            const auto y = run (e, sine (amp, 1000.0, rate, 9600), g);
            const double measured = std::abs (probe::bin (tail (y, 4800), 1000.0, rate)) / amp;
            EXPECT_NEAR (measured / expected, 1.0, 2e-4);
        }
}

TEST (PreampStatic, HarmonicsOfAOneKilohertzSineFollowThePlainCurve)
{
    // First-order anti-aliasing averages the curve over each sample interval, and the blend
    // between the averaged and the allpass-delayed linear part moves with the signal: at 48 kHz
    // the 2nd and 3rd harmonics stay within 0.2 dB of the memoryless curve, the 4th and 5th
    // within 0.75 dB.
    struct Case
    {
        int type;
        float g;
        double amp;
    };
    const Case cases[] = {{1, 1.0f, 0.1}, {1, 1.0f, 0.5}, {1, 1.0f, 1.0}, {1, 8.0f, 0.2},
                          {2, 1.0f, 0.1}, {2, 1.0f, 0.5}, {2, 1.0f, 1.2}, {2, 10.0f, 0.1},
                          {3, 1.0f, 0.1}, {3, 1.0f, 0.5}, {3, 1.0f, 1.0}, {3, 4.0f, 0.5},
                          {4, 1.0f, 0.1}, {4, 1.0f, 0.5}, {4, 1.0f, 1.0}, {4, 4.0f, 0.5}};
    const double rate = 48000.0, f0 = 1000.0;
    const size_t window = 4800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << typeName (c.type) << " g " << c.g << " amp " << c.amp);
        const size_t settle = c.type == PreampEngine::typeNType ? 48000 : 4800;
        auto e = makeEngine (c.type, rate);
        const auto x = sine (c.amp, f0, rate, settle + window);
        const auto y = tail (run (e, x, c.g), window);
        const auto r = plainCurve (c.type, tail (x, window), c.g, 48);

        const double fundModel = std::abs (probe::bin (y, f0, rate));
        const double fundRef = std::abs (probe::bin (r, f0, rate));
        EXPECT_NEAR (probe::db (fundModel / fundRef), 0.0, 0.05);
        for (int k = 2; k <= 5; ++k)
        {
            SCOPED_TRACE (k);
            const double hm = probe::db (std::abs (probe::bin (y, k * f0, rate)) / fundModel);
            const double hr = probe::db (std::abs (probe::bin (r, k * f0, rate)) / fundRef);
            if (hr > -80.0)
                EXPECT_NEAR (hm, hr, k <= 3 ? 0.2 : 0.75);
            else
                EXPECT_LT (hm, -75.0);
        }
    }
}

TEST (PreampStatic, EvenHarmonicsOnlyWhereTheCurveIsAsymmetric)
{
    // A-Type is odd-symmetric: no 2nd harmonic. FSF's square term and Brit's unequal legs add one.
    const double rate = 48000.0;
    auto level2 = [rate] (int type)
    {
        auto e = makeEngine (type, rate);
        const auto y = tail (run (e, sine (0.7, 1000.0, rate, 9600), 2.0f), 4800);
        return probe::db (std::abs (probe::bin (y, 2000.0, rate)) / std::abs (probe::bin (y, 1000.0, rate)));
    };
    EXPECT_LT (level2 (PreampEngine::typeAType), -120.0);
    EXPECT_GT (level2 (PreampEngine::typeFsf), -40.0);
    EXPECT_GT (level2 (PreampEngine::typeBrit), -110.0);
}

TEST (PreampStatic, AntiAliasingLowersAliasesOfAHighSine)
{
    // 7 kHz at 48 kHz: harmonics 1 to 3 lie below Nyquist; everything else in the spectrum is
    // folded (aliased) harmonics. Compare with the memoryless curve sampled directly.
    struct Case
    {
        int type;
        float g;
        double amp;
    };
    // Drive near u = 1.6, where each curve is well into its bend.
    const Case cases[] = {{1, 2.0f, 0.8}, {2, 4.0f, 0.8}, {3, 2.0f, 0.8}, {4, 2.0f, 0.8}};
    const double rate = 48000.0, f0 = 7000.0;
    const size_t window = 4800; // 10 Hz bins; f0 on bin 700
    auto aliasPower = [] (const std::vector<double>& v)
    {
        const auto p = probe::powerSpectrum (v);
        double sum = 0.0;
        for (size_t k = 1; k < p.size(); ++k)
            if (k != 700 && k != 1400 && k != 2100)
                sum += p[k];
        return sum;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << typeName (c.type) << " g " << c.g);
        const size_t settle = c.type == PreampEngine::typeNType ? 48000 : 4800;
        auto e = makeEngine (c.type, rate);
        const auto x = sine (c.amp, f0, rate, settle + window);
        const auto y = tail (run (e, x, c.g), window);
        const auto plain = plainCurve (c.type, tail (x, window), c.g, 48);
        const double reductionDb = 10.0 * std::log10 (aliasPower (plain) / aliasPower (y));
        RecordProperty (std::string ("aliasReductionDb_") + typeName (c.type), std::to_string (reductionDb));
        EXPECT_GE (reductionDb, 3.0);
    }
}

//==================================================================================================
TEST (PreampStatic, PreparationSetsTheRateDependentCoefficients)
{
    // 40 ms gain smoothing and the 1.5 Hz coupling one-pole at 44.1 kHz.
    PreampEngine e;
    e.gains.assign (300, 0.5f);
    e.gainSmoothed = 0.2f;
    e.lastHq = true;
    e.prepare (44100.0);
    // 1 - exp(-1 / 1764) = 0.000566733; e is rounded to single precision first, which costs up
    // to one float step near 1 (6e-8).
    EXPECT_NEAR (e.gainCoef, 0.000566733, 6e-8);
    EXPECT_NEAR (e.nType.couplingCoef, 1.0 - std::exp (-2.0 * std::numbers::pi * 1.5 / 44100.0), 1e-18);
    EXPECT_EQ (e.gainSmoothed, 1.0f);
    EXPECT_EQ (e.lastType, -1);
    EXPECT_FALSE (e.lastHq);
    EXPECT_TRUE (e.gains.empty());
    EXPECT_GE (e.gains.capacity(), 300u);

    // Change actions: Brit DC blockers at 0.72, 0.36 and 0.16 Hz; sub-rate divisor near 96 kHz.
    e.setProcessingRate (352800.0);
    e.type = PreampEngine::typeBrit;
    e.runStaticChangeActions();
    EXPECT_NEAR (e.brit.dcCoef[1], 1.0 - std::exp (-2.0 * std::numbers::pi * 0.36 / 352800.0), 1e-18);
    EXPECT_EQ (e.subRate, 4);
    EXPECT_EQ (e.prevGain[0], -1.0);
}

TEST (PreampStatic, OffIsTheSinglePrecisionProduct)
{
    auto e = makeEngine (PreampEngine::typeOff);
    for (float x : {0.3f, -0.7f, 1e-20f, 12.5f})
        for (float g : {0.1f, 1.0f, 3.1622777f})
        {
            SCOPED_TRACE (testing::Message() << x << " * " << g);
            EXPECT_EQ (e.processStaticSample (0, x, g, false), x * g);
        }
}

TEST (PreampStatic, UnknownTypeRunsBrit)
{
    auto brit = makeEngine (PreampEngine::typeBrit);
    auto other = makeEngine (7);
    const auto x = sine (0.6, 1000.0, 48000.0, 256);
    EXPECT_EQ (run (brit, x, 2.5f), run (other, x, 2.5f));
}

TEST (PreampStatic, ZeroInputGivesZeroOutput)
{
    for (int type : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE (typeName (type));
        auto e = makeEngine (type);
        for (float y : run (e, std::vector<double> (16, 0.0), 5.0f))
            EXPECT_NEAR (y, 0.0, 1e-15);
    }
}

TEST (PreampStatic, NTypeLoopGainIsCappedAt180)
{
    auto a = makeEngine (PreampEngine::typeNType);
    auto b = makeEngine (PreampEngine::typeNType);
    const auto x = sine (0.002, 1000.0, 48000.0, 512);
    EXPECT_EQ (run (a, x, 180.0f), run (b, x, 200.0f));
}

TEST (PreampStatic, NTypeRailsAreAsymmetric)
{
    // Loop gain 20 drives loop 1 towards its +-8 limit; rails then hold 1.5 / 1.1 (first) and
    // 1.6 / 1.3 (second) as the swing goes positive or negative.
    auto e = makeEngine (PreampEngine::typeNType, 4000.0);
    const auto y = run (e, sine (1.0, 50.0, 4000.0, 8000), 20.0f);
    double top = 0.0, bottom = 0.0;
    for (double v : tail (y, 4000))
    {
        top = std::max (top, v);
        bottom = std::min (bottom, v);
    }
    EXPECT_GT (top, 0.5);
    EXPECT_GT (std::abs (top - std::abs (bottom)), 0.05);
}

TEST (PreampStatic, FsfAndATypeGrowWithoutBoundAtExtremeDrive)
{
    // The u|u| and u^2 terms are not limited: the output follows the curve, far beyond any rail.
    for (int type : {3, 4})
    {
        SCOPED_TRACE (typeName (type));
        auto e = makeEngine (type);
        const auto y = run (e, std::vector<double> (8, 200.0), 50.0f);
        const double expected = plainCurve (type, {200.0}, 50.0f)[0];
        EXPECT_GT (y.back(), 1e5);
        EXPECT_NEAR (y.back(), expected, 1e-6 * expected);
    }
}

TEST (PreampStatic, CircuitFallbackFiltersOnlyInCircuitGrade)
{
    // FSF and Brit add high-passes in the circuit-grade fallback: a held input decays to 0 there
    // and stays on the curve in the static grade.
    for (int type : {1, 3})
    {
        SCOPED_TRACE (typeName (type));
        auto e = makeEngine (type, 4000.0);
        const auto y = run (e, std::vector<double> (40000, 0.4), 1.0f, true);
        EXPECT_NEAR (y.back(), 0.0, 1e-4);
        auto s = makeEngine (type, 4000.0);
        EXPECT_NEAR (run (s, std::vector<double> (64, 0.4), 1.0f, false).back(),
                     plainCurve (type, {0.4}, 1.0f)[0], 1e-6);
    }
}

TEST (PreampStatic, OffInCircuitGradeIsTheBandLimitingPair)
{
    // Cookbook high-pass at 22 Hz and low-pass at 22 kHz (Q = 1/1.4142) at 48 kHz, evaluated on
    // the unit circle here.
    const double rate = 48000.0;
    auto response = [rate] (double f)
    {
        auto section = [] (double w0, double w, bool high)
        {
            const double alpha = std::sin (w0) / 1.4142, cw = std::cos (w0);
            const double b0 = high ? (1 + cw) / 2 : (1 - cw) / 2, b1 = high ? -(1 + cw) : 1 - cw;
            const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
            return (b0 + b1 * z1 + b0 * z2) / ((1 + alpha) - 2 * cw * z1 + (1 - alpha) * z2);
        };
        const double w = 2 * std::numbers::pi * f / rate;
        return std::abs (section (2 * std::numbers::pi * 22.0 / rate, w, true)
                         * section (2 * std::numbers::pi * 22000.0 / rate, w, false));
    };
    for (double f : {30.0, 1000.0, 20000.0})
    {
        SCOPED_TRACE (f);
        auto e = makeEngine (PreampEngine::typeOff, rate);
        const auto y = run (e, sine (0.25, f, rate, 48000), 2.0f, true);
        const double measured = std::abs (probe::bin (tail (y, 4800), f, rate)) / 0.5;
        EXPECT_NEAR (measured, response (f), 1e-5);
    }
}

//==================================================================================================
TEST (PreampStatic, NonFiniteInputResetsTheChainAndProcessingContinues)
{
    struct Case
    {
        int type;
        bool fallback;
    };
    const Case cases[] = {{0, true},  {1, false}, {1, true},  {2, false},
                          {3, false}, {3, true},  {4, false}, {7, false}};
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const auto before = sine (0.9, 440.0, 48000.0, 300);
    const auto after = sine (0.7, 1000.0, 48000.0, 400);
    for (const auto& c : cases)
        for (float b : bad)
        {
            SCOPED_TRACE (testing::Message()
                          << typeName (c.type) << " fallback " << c.fallback << " input " << b);
            auto hit = makeEngine (c.type);
            run (hit, before, 3.0f, c.fallback);
            EXPECT_EQ (hit.processStaticSample (0, b, 3.0f, c.fallback), 0.0f);
            const auto y = run (hit, after, 3.0f, c.fallback);

            auto fresh = makeEngine (c.type);
            const auto expected = run (fresh, after, 3.0f, c.fallback);
            for (size_t i = 0; i < y.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (y[i])) << i;
                ASSERT_EQ (y[i], expected[i]) << i;
            }
        }
}

TEST (PreampStatic, NonFiniteSampleOnOneChannelLeavesTheOtherAlone)
{
    auto e = makeEngine (PreampEngine::typeNType);
    auto ref = makeEngine (PreampEngine::typeNType);
    const auto x = sine (0.5, 500.0, 48000.0, 200);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float in = i == 50 ? std::numeric_limits<float>::quiet_NaN() : (float)x[i];
        e.processStaticSample (0, in, 2.0f, false);
        EXPECT_EQ (e.processStaticSample (1, (float)x[i], 2.0f, false),
                   ref.processStaticSample (1, (float)x[i], 2.0f, false));
    }
}

TEST (PreampStatic, StereoBlockMatchesChannelAfterChannel)
{
    // Different signals per channel, a moving then steady gain, and a NaN on the right channel;
    // the stereo path runs chunks of frames, so one block length leaves a partial chunk at the
    // end, with a second NaN in it.
    for (size_t n : {600u, 603u})
        for (int type : {0, 1, 2, 3, 4})
            for (bool fallback : {false, true})
            {
                SCOPED_TRACE (testing::Message()
                              << typeName (type) << " fallback " << fallback << " n " << n);
                const auto l = sine (0.9, 700.0, 48000.0, n), r = sine (0.4, 1900.0, 48000.0, n);
                std::vector<float> gains (n);
                for (size_t i = 0; i < gains.size(); ++i)
                    gains[i] = i < 200 ? 1.0f + 0.02f * (float)i : 5.0f;
                std::vector<size_t> nans{300};
                if (n % 8 != 0)
                    nans.push_back (n - 2);
                std::vector<float> a (l.begin(), l.end()), b (r.begin(), r.end());
                for (size_t k : nans)
                    b[k] = std::numeric_limits<float>::quiet_NaN();
                auto a2 = a, b2 = b;
                auto stereo = makeEngine (type), mono = makeEngine (type);
                stereo.processStaticStereo (a.data(), b.data(), gains.data(), (int)n, fallback);
                mono.processStaticChannel (0, a2.data(), gains.data(), (int)n, fallback);
                mono.processStaticChannel (1, b2.data(), gains.data(), (int)n, fallback);
                // "Off" in the static grade is the bare product and passes the NaN on; every other
                // chain gives 0 and restarts.
                const bool bareProduct = type == 0 && !fallback;
                const auto isNanSample = [&] (size_t i)
                { return std::find (nans.begin(), nans.end(), i) != nans.end(); };
                for (size_t i = 0; i < a.size(); ++i)
                {
                    ASSERT_EQ (a[i], a2[i]) << i;
                    if (bareProduct && isNanSample (i))
                        continue;
                    ASSERT_EQ (b[i], b2[i]) << i;
                }
                for (size_t k : nans)
                {
                    if (bareProduct)
                    {
                        EXPECT_TRUE (std::isnan (b[k]) && std::isnan (b2[k])) << k;
                    }
                    else
                    {
                        EXPECT_EQ (b[k], 0.0f) << k;
                    }
                }
            }
}

TEST (PreampStatic, ChannelBlockMatchesSampleCalls)
{
    auto a = makeEngine (PreampEngine::typeFsf);
    auto b = makeEngine (PreampEngine::typeFsf);
    const auto x = sine (0.8, 3000.0, 48000.0, 128);
    std::vector<float> block (x.begin(), x.end()), gains (x.size());
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = 1.0f + 0.01f * (float)i; // a moving gain bypasses the averaging
    a.processStaticChannel (1, block.data(), gains.data(), (int)block.size(), true);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ (block[i], b.processStaticSample (1, (float)x[i], gains[i], true));
}

TEST (PreampStatic, StereoBlockMatchesChannelAfterChannelAtExtremeInputs)
{
    // Finite inputs near the top of single precision, on either channel, on both at once and on
    // neighbouring samples. FSF and A-Type then overflow single precision and restart the channel
    // with 0; the other chains stay bounded.
    const auto l = sine (0.7, 500.0, 48000.0, 400), r = sine (0.5, 2300.0, 48000.0, 400);
    const std::vector<float> gains (400, 2.0f);
    std::vector<float> a (l.begin(), l.end()), b (r.begin(), r.end());
    for (size_t i : {40u, 41u, 200u, 399u})
        a[i] = 3e38f;
    for (size_t i : {41u, 120u, 200u, 201u, 0u})
        b[i] = -3e38f;
    for (int type : {1, 2, 3, 4})
    {
        SCOPED_TRACE (typeName (type));
        auto a1 = a, b1 = b, a2 = a, b2 = b;
        auto stereo = makeEngine (type), mono = makeEngine (type);
        stereo.processStaticStereo (a1.data(), b1.data(), gains.data(), 400, false);
        mono.processStaticChannel (0, a2.data(), gains.data(), 400, false);
        mono.processStaticChannel (1, b2.data(), gains.data(), 400, false);
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_EQ (a1[i], a2[i]) << i;
            ASSERT_EQ (b1[i], b2[i]) << i;
        }
        const bool overflows = type == PreampEngine::typeFsf || type == PreampEngine::typeAType;
        EXPECT_EQ (a1[200] == 0.0f && b1[120] == 0.0f, overflows);
    }
}
