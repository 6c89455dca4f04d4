/*
 * Checks the biquad fitting in dsp::fit, from complete designs and cascades down to the steps
 * inside them: frequency grid, starting point, Jacobian, iteration and parameter conversion. The
 * recurring pattern is to turn a case into a Spec, design it, and measure the section with the
 * separate real-valued formulas of eqref, so that an error in the complex evaluation under test
 * cannot hide itself. Measurements on a dense grid are then compared with the error which the
 * design itself reports. Tests of determinism, warm starts and instruction sets compare results
 * exactly instead, without a tolerance. The tests share constant case tables and no mutable state,
 * so they can run in any order.
 */
#include "tests/engine/dsp/EqReference.h"

#include "engine/dsp/AnalogEQ.h"
#include "engine/dsp/FilterFit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

using dsp::fit::Coeffs;
using dsp::fit::Result;
using dsp::fit::Spec;

namespace
{

// The index is the same kind number that eqref::analogMagnitude switches on, so the order of the
// names must follow its cases 0 to 4. Other numbers give "other", which the unknown-kind row with
// 7 relies on.
const char* kindName (int kind)
{
    static const char* names[] = {"low-pass", "high-pass", "peak", "low shelf", "high shelf"};
    return kind >= 0 && kind < 5 ? names[kind] : "other";
}

// Serves as the trace text of failing cases; the numbers pass through std::to_string and so show
// six decimals.
std::string describe (const Spec& s, double fs)
{
    return std::string (kindName (s.kind)) + " f=" + std::to_string (s.freqHz) + " q=" + std::to_string (s.q)
           + " gain=" + std::to_string (s.gainDb) + " fs=" + std::to_string (fs);
}

/** Largest |error| in dB of a section against the independent analogue magnitude on a dense
    log grid of n points from 20 Hz to 0.499 fs. */
double denseErrorDb (const Spec& s, const Coeffs& c, double fs, int n = 600)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // i = 0 gives 20 Hz and i = n - 1 gives 0.499 fs, 23952 Hz at 48 kHz, with a constant
        // ratio between neighbours. n must be at least 2, since n - 1 is the divisor.
        const double f = 20.0 * std::exp (std::log (0.499 * fs / 20.0) * i / (n - 1));
        const double t = eqref::analogMagnitude (s.kind, s.freqHz, s.q, s.gainDb, f);
        const double m = eqref::biquadMagnitude (c, f, fs);
        // errorDb adds 0.001 to both magnitudes, so deep stop bands count for little: a section at
        // 0 against a target of 0.001 is about 6 dB off, not infinitely far.
        worst = std::max (worst, std::abs (eqref::errorDb (m, t)));
    }
    return worst;
}

// The ASSERT lines leave only this helper when they fail; the calling test goes on with its own
// checks.
void expectStableMinimumPhase (const Coeffs& c)
{
    ASSERT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2));
    ASSERT_TRUE (std::isfinite (c.a1) && std::isfinite (c.a2));
    // Together with the next line this is the stability triangle of a real second-order
    // denominator; the root magnitude after it tests the same property by another route.
    EXPECT_LT (std::abs (c.a2), 1.0);
    EXPECT_LT (std::abs (c.a1), 1.0 + c.a2);
    EXPECT_LT (eqref::largestRootMagnitude (c.a1, c.a2), 1.0);
    // The zeros are the roots of x^2 + (b1/b0) x + b2/b0, so a vanishing b0 would make the
    // division meaningless. Zeros on the unit circle are allowed, as a high-pass has them at DC,
    // and the 1e-9 leaves room for rounding there.
    if (std::abs (c.b0) >= 1e-12)
    {
        EXPECT_LE (eqref::largestRootMagnitude (c.b1 / c.b0, c.b2 / c.b0), 1.0 + 1e-9);
    }
}

// One row of the table below, independent of the sample rate; specOf turns it into a Spec once the
// rate is known.
struct FitCase
{
    // 0 low-pass, 1 high-pass, 2 peak, 3 low shelf, 4 high shelf, as in kindName.
    int kind;
    double freqHz;   // absolute frequency, used when fraction is 0
    double fraction; // frequency as a fraction of fs
    double q;
    double gainDb;
};

// Bells, shelves, low-pass and high-pass cases, several with centre frequencies above 0.4 fs.
const FitCase fitCases[] = {
    {2, 1000.0, 0.0, 1.0, 6.0},     {2, 8000.0, 0.0, 2.0, 12.0},  {2, 15000.0, 0.0, 1.0, -12.0},
    {2, 18000.0, 0.0, 0.7, 9.0},    {2, 20000.0, 0.0, 3.0, 6.0},  {2, 0.0, 0.42, 1.0, 6.0},
    {2, 0.0, 0.45, 2.0, -9.0},      {2, 5000.0, 0.0, 12.0, 18.0}, {2, 16000.0, 0.0, 12.0, 18.0},
    {2, 19000.0, 0.0, 12.0, -18.0}, {3, 5000.0, 0.0, 0.71, 12.0}, {3, 15000.0, 0.0, 0.5, -9.0},
    {3, 0.0, 0.41, 0.85, 6.0},      {4, 8000.0, 0.0, 0.5, 12.0},  {4, 16000.0, 0.0, 0.71, -12.0},
    {4, 20000.0, 0.0, 0.85, 9.0},   {4, 0.0, 0.44, 0.5, -12.0},   {4, 30000.0, 0.0, 0.5, 12.0},
    {0, 10000.0, 0.0, 0.7071, 0.0}, {0, 18000.0, 0.0, 1.3, 0.0},  {0, 0.0, 0.43, 0.54, 0.0},
    {0, 30000.0, 0.0, 0.7071, 0.0}, {0, 19000.0, 0.0, 10.0, 0.0}, {1, 5000.0, 0.0, 0.7071, 0.0},
    {1, 18000.0, 0.0, 2.0, 0.0},    {1, 0.0, 0.42, 0.7, 0.0},
};

// The rows given in Hz move relative to Nyquist with the rate: 30 kHz lies above it at 44.1 and 48
// kHz but below it at 96 kHz.
const double rates[] = {44100.0, 48000.0, 96000.0};

// A positive fraction wins over freqHz: 0.42 gives 20160 Hz at 48 kHz and 40320 Hz at 96 kHz.
Spec specOf (const FitCase& c, double fs)
{
    return {c.kind, c.fraction > 0.0 ? c.fraction * fs : c.freqHz, c.q, c.gainDb};
}

} // namespace

TEST (FilterFit, AnalogResponseMatchesClosedForms)
{
    // Analytic facts of the prototypes, then the independent magnitude formula across frequency.
    struct Row
    {
        Spec spec;
        double freqHz;
        double expected;
    };
    // A gain of 6 dB as a factor, about 1.995. The shelf midpoint row expects its square root,
    // about 1.413 or 3 dB.
    const double a6 = std::pow (10.0, 6.0 / 20.0);
    const Row rows[] = {
        {{0, 1000.0, 0.7071, 0.0}, 1000.0, 0.7071},      // low-pass at f0: Q
        {{1, 1000.0, 2.0, 0.0}, 1000.0, 2.0},            // high-pass at f0: Q
        {{2, 1000.0, 1.5, 6.0}, 1000.0, a6},             // bell at f0: its gain
        {{2, 1000.0, 1.5, -6.0}, 1000.0, 1.0 / a6},      // cut
        {{3, 1000.0, 0.7, 6.0}, 0.0, a6},                // low shelf at DC: its gain
        {{4, 1000.0, 0.7, 6.0}, 1e9, a6},                // high shelf far above: its gain
        {{3, 1000.0, 0.7, 6.0}, 1000.0, std::sqrt (a6)}, // shelf midpoint: half the dB gain
        {{7, 1000.0, 0.7, 6.0}, 500.0, 1.0},             // unknown kind: 1
    };
    for (const auto& r : rows)
    {
        // The prototype has no sample rate, so the trace shows 0 for it.
        SCOPED_TRACE (describe (r.spec, 0.0) + " at " + std::to_string (r.freqHz));
        EXPECT_NEAR (std::abs (dsp::fit::analogResponse (r.spec, r.freqHz)), r.expected, 1e-6 * r.expected);
    }
    // Steps of 1.37 from 20 Hz give 25 frequencies up to about 38 kHz, so the prototype is also
    // tested beyond the Nyquist frequency of 48 kHz. The rate matters here only for the rows given
    // as fractions.
    for (const auto& c : fitCases)
        for (double f = 20.0; f < 40000.0; f *= 1.37)
        {
            const Spec s = specOf (c, 48000.0);
            SCOPED_TRACE (describe (s, 48000.0) + " at " + std::to_string (f));
            const double expected = eqref::analogMagnitude (s.kind, s.freqHz, s.q, s.gainDb, f);
            // The absolute part keeps the tolerance from shrinking to nothing where the magnitude
            // is tiny, as for a high-pass at 20 Hz with its corner near 20 kHz, which is about
            // 1e-6.
            EXPECT_NEAR (std::abs (dsp::fit::analogResponse (s, f)), expected, 1e-9 * expected + 1e-15);
        }
}

TEST (FilterFit, AnalogResponseMatchesScipyTable)
{
    // Generated by scripts/make_eq_prototype_reference.py (scipy.signal.freqs on the prototypes'
    // polynomial coefficients).
    // CORVANE_TEST_DATA is set by ctest; a direct run finds the folder beside this source.
    const char* env = std::getenv ("CORVANE_TEST_DATA");
    const std::string source = __FILE__;
    // The "/data" suffix belongs to the second branch only: the environment variable must name the
    // data folder itself, while the source path is cut before "/engine/dsp/", turning
    // tests/engine/dsp/FilterFitTest.cpp into tests/data.
    const std::string dir =
        env != nullptr ? std::string (env) : source.substr (0, source.rfind ("/engine/dsp/")) + "/data";
    std::ifstream in (dir + "/eq_prototype_magnitudes.csv");
    // Stops here when the file cannot be opened, with the folder in the message; otherwise only
    // the row count at the end would fail, without saying why.
    ASSERT_TRUE (in.good()) << dir;
    std::string line;
    std::getline (in, line); // header
    int rows = 0;
    while (std::getline (in, line))
    {
        std::istringstream fields (line);
        // The columns are kind, centre frequency, Q, gain in dB, probe frequency and expected
        // magnitude; the first four form the Spec.
        double v[6];
        char comma;
        fields >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3] >> comma >> v[4] >> comma >> v[5];
        ASSERT_FALSE (fields.fail()) << line;
        const Spec s{(int)v[0], v[1], v[2], v[3]};
        SCOPED_TRACE (line);
        EXPECT_NEAR (std::abs (dsp::fit::analogResponse (s, v[4])), v[5], 1e-12 * v[5] + 1e-300);
        ++rows;
    }
    // Guards against a truncated or empty table, for which the loop would pass without having
    // compared enough. Regenerating the table with another number of rows means changing this
    // count.
    EXPECT_EQ (rows, 825);
}

TEST (FilterFit, FittedMagnitudeFollowsPrototypeOnDenseGrid)
{
    // 26 cases at three rates, 78 cold designs.
    for (double fs : rates)
        for (const auto& c : fitCases)
        {
            const Spec s = specOf (c, fs);
            SCOPED_TRACE (describe (s, fs));
            const Result r = dsp::fit::design (s, fs, nullptr);
            ASSERT_TRUE (r.ok);
            // Two separate demands: the fit must report at most 1.5 dB, and the report must be
            // honest. The second is tested below on 600 points, where the measured error may
            // exceed the reported one by no more than 0.05 dB.
            EXPECT_LE (r.maxErrorDb, 1.5);
            expectStableMinimumPhase (r.coeffs);
            EXPECT_LE (denseErrorDb (s, r.coeffs, fs), r.maxErrorDb + 0.05);
        }
}

TEST (FilterFit, HighFrequencyFitsBeatTheCookbookBiquad)
{
    // Bells and shelves in the top octave, where the bilinear design cramps: the fit must be at
    // least four times closer and more than 1 dB better than the cookbook section.
    struct Row
    {
        // The frequency is a fraction of the rate here, so each row sits equally close to Nyquist
        // at each rate, where the cookbook section suffers most.
        int kind;
        double fraction;
        double q;
        double gainDb;
    };
    const Row rows[] = {{2, 0.3, 1.0, 12.0}, {2, 0.35, 2.0, -12.0}, {2, 0.45, 0.7, 9.0}, {3, 0.3, 0.71, -9.0},
                        {4, 0.3, 0.5, 12.0}, {4, 0.4, 0.85, -12.0}, {4, 0.45, 0.71, 9.0}};
    for (double fs : rates)
        for (const auto& row : rows)
        {
            const Spec s{row.kind, row.fraction * fs, row.q, row.gainDb};
            SCOPED_TRACE (describe (s, fs));
            const Result r = dsp::fit::design (s, fs, nullptr);
            ASSERT_TRUE (r.ok);
            Spec plain = s;
            // Limits only the frequency at which the cookbook section is designed; both errors are
            // still measured against the prototype at its true frequency. The present rows reach
            // 0.45 fs at most, so the limit first acts for a row above 0.49.
            plain.freqHz = std::min (s.freqHz, 0.49 * fs);
            const double fitError = denseErrorDb (s, r.coeffs, fs);
            const double cookbookError = denseErrorDb (s, dsp::fit::cookbook (plain, fs), fs);
            // Both conditions are needed. Errors of 0.2 and 0.9 dB meet the ratio but differ by
            // only 0.7 dB; errors of 1 and 3 dB differ by 2 dB but miss the ratio.
            EXPECT_LT (4.0 * fitError, cookbookError);
            EXPECT_GT (cookbookError - fitError, 1.0);
        }
}

TEST (FilterFit, CookbookMatchesReferenceFormulas)
{
    const double fs = 48000.0;
    // Mind the argument order: cookbookPeak takes the gain before Q, whereas a Spec holds Q before
    // the gain. Both lines describe 3 kHz, 6 dB and Q 1.4.
    const eqref::Section peak = eqref::cookbookPeak (3000.0, 6.0, 1.4, fs);
    const Coeffs c = dsp::fit::cookbook ({2, 3000.0, 1.4, 6.0}, fs);
    const double got[] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    const double want[] = {peak.b0, peak.b1, peak.b2, peak.a1, peak.a2};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (got[i], want[i], 1e-14);
    // Shelves and passes: the analytic gains at DC and Nyquist.
    struct Row
    {
        Spec spec;
        double dc;
        double nyquist;
    };
    // 9 dB as a factor, about 2.818. Each shelf must reach it at one end of the spectrum and be 1
    // at the other.
    const double a = std::pow (10.0, 9.0 / 20.0);
    const Row rows[] = {{{0, 2000.0, 0.7071, 0.0}, 1.0, 0.0},
                        {{1, 2000.0, 0.7071, 0.0}, 0.0, 1.0},
                        {{3, 2000.0, 0.7071, 9.0}, a, 1.0},
                        {{4, 2000.0, 0.7071, 9.0}, 1.0, a}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE (describe (r.spec, fs));
        const Coeffs k = dsp::fit::cookbook (r.spec, fs);
        // The tolerance is wider than for the coefficients because the magnitude is the square
        // root of a sum whose terms cancel: 1e-16 left over in the square is 1e-8 in the
        // magnitude.
        EXPECT_NEAR (eqref::biquadMagnitude (k, 0.0, fs), r.dc, 1e-7);
        EXPECT_NEAR (eqref::biquadMagnitude (k, 0.5 * fs, fs), r.nyquist, 1e-7);
    }
}

TEST (FilterFit, IdentityShortcutForNearZeroGain)
{
    // The shortcut applies to the kinds that have a gain, for either sign, as long as the gain
    // stays below 0.005 dB in size. -0.0049 lies just inside the limit, and the 0.005 fitted below
    // lies on it.
    for (int kind : {2, 3, 4})
        for (double gain : {0.0, 0.004, -0.0049})
        {
            SCOPED_TRACE (std::string (kindName (kind)) + " gain " + std::to_string (gain));
            const Result r = dsp::fit::design ({kind, 12000.0, 1.0, gain}, 48000.0, nullptr);
            EXPECT_TRUE (r.ok);
            EXPECT_EQ (r.maxErrorDb, 0.0);
            EXPECT_EQ (r.coeffs, (Coeffs{1.0, 0.0, 0.0, 0.0, 0.0}));
        }
    // A gain of 0.005 dB is fitted; a low-pass is fitted whatever its gain.
    EXPECT_NE (dsp::fit::design ({2, 12000.0, 1.0, 0.005}, 48000.0, nullptr).coeffs, Coeffs{});
    // A gain of 0 says nothing about a low-pass, so its kind has to keep it out of the shortcut. A
    // positive error shows that a real fit took place.
    const Result lp = dsp::fit::design ({0, 12000.0, 0.7071, 0.0}, 48000.0, nullptr);
    EXPECT_TRUE (lp.ok);
    EXPECT_GT (lp.maxErrorDb, 0.0);
    EXPECT_NE (lp.coeffs, Coeffs{});
}

TEST (FilterFit, RejectedInputGivesFiniteStableFallback)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        Spec spec;
        double fs;
    };
    // Each row spoils one input and keeps the others valid, so a failure points at the check for
    // that input.
    const Row rows[] = {
        {"rate 0", {2, 1000.0, 1.0, 6.0}, 0.0},
        {"negative rate", {0, 1000.0, 1.0, 0.0}, -48000.0},
        {"NaN rate", {4, 1000.0, 1.0, 6.0}, nan},
        {"infinite rate", {2, 1000.0, 1.0, 6.0}, inf},
        {"frequency 0", {0, 0.0, 0.7, 0.0}, 48000.0},
        {"negative frequency", {2, -900.0, 1.0, 6.0}, 48000.0},
        {"Q 0", {2, 1000.0, 0.0, 6.0}, 48000.0},
        {"negative Q", {1, 1000.0, -1.0, 0.0}, 48000.0},
        {"infinite gain", {2, 1000.0, 1.0, inf}, 48000.0},
        {"NaN gain", {4, 1000.0, 1.0, nan}, 48000.0},
        {"-inf gain", {3, 1000.0, 1.0, -inf}, 48000.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const Result r = dsp::fit::design (row.spec, row.fs, nullptr);
        EXPECT_FALSE (r.ok);
        // A rejected design reports error 0 just as the exact identity does, so callers have to
        // look at ok to tell the two apart.
        EXPECT_EQ (r.maxErrorDb, 0.0);
        EXPECT_TRUE (r.coeffs.isFinite());
        EXPECT_TRUE (r.coeffs.isStable());
        Coeffs out[2];
        const Spec specs[2] = {row.spec, row.spec};
        // The cascade has no ok flag, so what is tested is that each section written can be run as
        // a filter, even though both specs are unusable.
        dsp::fit::designCascade (specs, 2, row.fs, nullptr, out);
        EXPECT_TRUE (out[0].isFinite() && out[0].isStable());
        EXPECT_TRUE (out[1].isFinite() && out[1].isStable());
    }
}

TEST (FilterFit, JacobianMatchesCentralDifferences)
{
    // A fixed seed, so that each run tests the same parameter vectors and a failure can be
    // repeated.
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    const Spec specs[] = {{2, 15000.0, 2.0, 9.0}, {0, 18000.0, 0.7071, 0.0}, {4, 12000.0, 0.71, -6.0}};
    for (const auto& s : specs)
    {
        dsp::fit::detail::Grid grid;
        dsp::fit::detail::buildGrid (grid, s, 48000.0);
        for (int trial = 0; trial < 5; ++trial)
        {
            SCOPED_TRACE (describe (s, 48000.0) + " trial " + std::to_string (trial));
            // The braces evaluate the draws from left to right, which fixes which random number
            // goes to which parameter. b0 lies between 0.5 and 1.1, well away from zero, and the
            // thetas between -1.5 and 1.5.
            const dsp::fit::detail::Params p{0.8 + 0.3 * u (rng), 0.5 * u (rng), 0.3 * u (rng), 1.5 * u (rng),
                                             1.5 * u (rng)};
            // 120 is the number of grid points and 5 the number of parameters; both must follow
            // the grid and Params if those change.
            double r[120];
            double jac[120][5];
            const double cost = dsp::fit::detail::evaluate (grid, p, r, jac);
            double sum = 0.0;
            for (double e : r)
                sum += e * e;
            // The cost is the plain sum of squared residuals, without a factor of one half or a
            // division by the number of points.
            EXPECT_NEAR (cost, sum, 1e-9 * sum);

            for (int k = 0; k < 5; ++k)
            {
                // A compromise: the error of the central difference falls with h^2, about 1e-12
                // here, while rounding in the residuals is magnified by 1/h, to about 1e-10. Both
                // stay far below the 1e-5 tolerance.
                const double h = 1e-6;
                auto plus = p, minus = p;
                // The order of these pointers is the column order of the Jacobian; k selects the
                // same parameter in both.
                double* fieldsPlus[] = {&plus.b0, &plus.b1, &plus.b2, &plus.theta1, &plus.theta2};
                double* fieldsMinus[] = {&minus.b0, &minus.b1, &minus.b2, &minus.theta1, &minus.theta2};
                *fieldsPlus[k] += h;
                *fieldsMinus[k] -= h;
                double rp[120], rm[120];
                dsp::fit::detail::evaluate (grid, plus, rp, nullptr);
                dsp::fit::detail::evaluate (grid, minus, rm, nullptr);
                for (int i = 0; i < 120; ++i)
                {
                    const double numeric = (rp[i] - rm[i]) / (2.0 * h);
                    // ASSERT ends the test at the first wrong entry; a wrong formula could
                    // otherwise report up to 9000 mismatches.
                    ASSERT_NEAR (jac[i][k], numeric, 1e-5 * (1.0 + std::abs (numeric)))
                        << "point " << i << " parameter " << k;
                }
            }
        }
    }
}

TEST (FilterFit, GridLayout)
{
    const double fs = 48000.0;
    const Spec s{2, 20000.0, 0.8, 6.0};
    dsp::fit::detail::Grid g;
    dsp::fit::detail::buildGrid (g, s, fs);
    // The 120 points form three runs: 0 to 63 over the whole range, 64 to 95 from 0.1 fs upwards,
    // and 96 to 119 around the centre frequency. Equal ratios at the start and the middle of the
    // first run show its logarithmic spacing.
    EXPECT_NEAR (g.freqHz[0], 20.0, 1e-9);
    EXPECT_NEAR (g.freqHz[63], 0.499 * fs, 1e-6);
    EXPECT_NEAR (g.freqHz[32] / g.freqHz[31], g.freqHz[1] / g.freqHz[0], 1e-9);
    EXPECT_NEAR (g.freqHz[64], 0.1 * fs, 1e-9);
    EXPECT_NEAR (g.freqHz[95], 0.499 * fs, 1e-6);
    // Centre cluster: span min(1.2, 2/Q) = 1.2 nepers around 20 kHz, the top clamped to 0.499 fs.
    EXPECT_NEAR (g.freqHz[96], 20000.0 * std::exp (-1.2), 1e-6);
    // Without the clamp the cluster would end at 20000 e^1.2, about 66 kHz, far beyond Nyquist.
    EXPECT_NEAR (g.freqHz[119], 0.499 * fs, 1e-6);
    for (int i = 0; i < 120; ++i)
    {
        const double w = 2.0 * std::numbers::pi * g.freqHz[i] / fs;
        EXPECT_NEAR (g.z[i].real(), std::cos (w), 1e-15);
        // The grid stores e^(-jw), the value of z^-1, hence the minus sign; a polynomial in z^-1
        // can be evaluated with it directly.
        EXPECT_NEAR (g.z[i].imag(), -std::sin (w), 1e-15);
        EXPECT_NEAR (g.target[i], eqref::analogMagnitude (2, 20000.0, 0.8, 6.0, g.freqHz[i]), 1e-12);
    }
    // A narrow bell: span 2/Q, the lowest point clamped to 20 Hz for a low centre.
    dsp::fit::detail::buildGrid (g, {2, 25.0, 4.0, 6.0}, fs);
    // Q 4 gives a span of 0.5, so the lowest point would be 25 e^-0.5, about 15.2 Hz, and is
    // raised to 20. The top, about 41.2 Hz, stays as computed.
    EXPECT_NEAR (g.freqHz[96], 20.0, 1e-12);
    EXPECT_NEAR (g.freqHz[119], 25.0 * std::exp (0.5), 1e-9);
}

TEST (FilterFit, MatchedStartMatchesPrototypeAtThreeFrequencies)
{
    const double fs = 48000.0;
    const Spec specs[] = {{2, 9000.0, 1.0, 9.0}, {4, 7000.0, 0.71, -6.0}, {3, 5000.0, 0.5, 6.0}};
    for (const auto& s : specs)
    {
        SCOPED_TRACE (describe (s, fs));
        const Coeffs c = dsp::fit::detail::matchedStart (s, fs);
        // Once the poles are fixed, three numerator coefficients are left, enough to meet three
        // magnitudes: near DC, at the centre and at Nyquist. 0.001 Hz takes the place of DC.
        for (double f : {0.001, s.freqHz, 0.5 * fs})
            EXPECT_NEAR (eqref::biquadMagnitude (c, f, fs),
                         eqref::analogMagnitude (s.kind, s.freqHz, s.q, s.gainDb, f), 1e-6);
    }
    // Poles by the matched-z mapping: e^(p wc) with p the prototype's poles.
    const Spec lp{0, 6000.0, 2.0, 0.0};
    const Coeffs c = dsp::fit::detail::matchedStart (lp, fs);
    const double wc = 2.0 * std::numbers::pi * 6000.0 / fs;
    // The poles of 1 / (s^2 + s/Q + 1) for Q 2: real part -0.25, imaginary part about 0.968. With
    // wc about 0.785 the radius is about 0.822, so a2 is about 0.675 and a1 about -1.191. The
    // square root needs a complex pair, that is Q above 0.5.
    const double re = -1.0 / (2.0 * 2.0), im = std::sqrt (1.0 - re * re);
    const double radius = std::exp (re * wc);
    EXPECT_NEAR (c.a2, radius * radius, 1e-12);
    EXPECT_NEAR (c.a1, -2.0 * radius * std::cos (im * wc), 1e-12);
}

TEST (FilterFit, MakeMinimumPhaseReflectsOutsideZeros)
{
    struct Row
    {
        Coeffs in;
        Coeffs expected;
    };
    // (1 - 2 z^-1)(1 - 0.5 z^-1) becomes 2 (1 - 0.5 z^-1)^2; zeros inside stay.
    const Row rows[] = {
        {{1.0, -2.5, 1.0, -0.3, 0.2}, {2.0, -2.0, 0.5, -0.3, 0.2}},
        {{1.0, -0.5, 0.06, 0.1, 0.2}, {1.0, -0.5, 0.06, 0.1, 0.2}},
        {{1e-13, 5.0, 3.0, 0.1, 0.2}, {1e-13, 5.0, 3.0, 0.1, 0.2}},
        // Complex pair with radius 2: 1 - 2 z^-1 + 4 z^-2 becomes 4 (1 - 0.5 z^-1 + 0.25 z^-2).
        {{1.0, -2.0, 4.0, 0.0, 0.0}, {4.0, -2.0, 1.0, 0.0, 0.0}},
    };
    // The third row has a zero far outside the circle, yet must come back unchanged: with b0 at
    // 1e-13 the zeros are not reflected. expectStableMinimumPhase skips its zero test for such a
    // b0 in the same way.
    for (const auto& row : rows)
    {
        const Coeffs out = dsp::fit::makeMinimumPhase (row.in);
        EXPECT_NEAR (out.b0, row.expected.b0, 1e-12);
        EXPECT_NEAR (out.b1, row.expected.b1, 1e-12);
        EXPECT_NEAR (out.b2, row.expected.b2, 1e-12);
        // Only the numerator may change, so the denominator is compared exactly.
        EXPECT_EQ (out.a1, row.in.a1);
        EXPECT_EQ (out.a2, row.in.a2);
        // With a rate of 1 the frequency is a fraction of the rate. Moving a zero r to 1/r keeps
        // the shape of the magnitude, and the factor in b0 restores its level, so both must agree
        // from DC up to Nyquist.
        for (double f = 0.0; f <= 0.5; f += 0.05)
            EXPECT_NEAR (eqref::biquadMagnitude (out, f, 1.0), eqref::biquadMagnitude (row.in, f, 1.0), 1e-9);
    }
}

TEST (FilterFit, WarmStart)
{
    const double fs = 48000.0;
    const Spec s{2, 16000.0, 2.0, 9.0};
    const Result cold = dsp::fit::design (s, fs, nullptr);
    ASSERT_TRUE (cold.ok);

    // Unusable warm starts are ignored: bit-identical to no warm start.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In order: a2 = 1 puts the poles on the unit circle; |a1| = 1.6 exceeds 1 + a2 = 1.5; a NaN
    // in the denominator; and a NaN in the numerator with a stable denominator, which a test of
    // the poles alone would let through.
    const Coeffs bad[] = {{1.0, 0.0, 0.0, 0.0, 1.0},
                          {1.0, 0.0, 0.0, -1.6, 0.5},
                          {1.0, 0.0, 0.0, nan, 0.0},
                          {nan, 0.0, 0.0, 0.1, 0.1}};
    for (const auto& w : bad)
    {
        const Result r = dsp::fit::design (s, fs, &w);
        EXPECT_EQ (r.coeffs, cold.coeffs);
        EXPECT_EQ (r.maxErrorDb, cold.maxErrorDb);
    }

    // A neighbouring design as warm start reaches 0.8 dB and is accepted.
    const Spec next{2, 16200.0, 2.0, 9.0};
    const Result warm = dsp::fit::design (next, fs, &cold.coeffs);
    EXPECT_TRUE (warm.ok);
    EXPECT_LE (warm.maxErrorDb, 0.8);
    expectStableMinimumPhase (warm.coeffs);
    EXPECT_LE (denseErrorDb (next, warm.coeffs, fs), warm.maxErrorDb + 0.05);
}

TEST (FilterFit, FittedSectionsKeepThePrototypesPolarity)
{
    // The fit sees magnitudes only, and from these starts the iteration used to end on the
    // negated numerator now and then: the band inverted the signal, and a knob sweep flipped the
    // polarity back and forth (a click each time). Every prototype is positive at DC (the
    // high-pass towards Nyquist), and so must every fitted section be, along a sweep with warm
    // starts as the equaliser runs it.
    struct Row
    {
        double fs;
        int kind;
        double q, gainDb;
    };
    const Row rows[] = {{44100.0, 0, 4.0, 0.0},   {44100.0, 0, 10.0, 0.0}, {48000.0, 0, 10.0, 0.0},
                        {48000.0, 4, 10.0, 18.0}, {96000.0, 0, 2.0, 0.0},  {192000.0, 0, 0.5, 0.0}};
    for (const auto& row : rows)
    {
        Coeffs previous;
        bool havePrevious = false;
        // Steps of 0.3 per cent, like a slowly turned knob: at 44.1 kHz more than 500 designs,
        // each started from the one before, so a flipped sign could be handed on from step to
        // step.
        for (double f = row.fs / 10.0; f < std::min (0.5 * row.fs, 30000.0); f *= 1.003)
        {
            const Spec s{row.kind, f, row.q, row.gainDb};
            const Result r = dsp::fit::design (s, row.fs, havePrevious ? &previous : nullptr);
            SCOPED_TRACE (describe (s, row.fs));
            // At DC z is 1, so the transfer function is the sum of the numerator over the sum of
            // the denominator. For a stable section the denominator is positive there, so the sign
            // is that of the numerator.
            const double dcGain =
                (r.coeffs.b0 + r.coeffs.b1 + r.coeffs.b2) / (1.0 + r.coeffs.a1 + r.coeffs.a2);
            ASSERT_GT (dcGain, 0.0);
            previous = r.coeffs;
            // A rejected result is not handed on; the next design then starts without a warm
            // start.
            havePrevious = r.ok;
        }
    }

    // The sections of a resonant high cut, refined against each other, too.
    for (double f : {4410.0, 9000.0, 15000.0, 20000.0})
    {
        Spec specs[4];
        for (auto& s : specs)
            s = Spec{0, f, 10.0, 0.0};
        Coeffs out[4];
        dsp::fit::designCascade (specs, 4, 44100.0, nullptr, out);
        // Each section is tested by itself, as two inverted ones would cancel in the product and
        // go unnoticed.
        for (const auto& c : out)
            EXPECT_GT ((c.b0 + c.b1 + c.b2) / (1.0 + c.a1 + c.a2), 0.0) << f;
    }
}

TEST (FilterFit, DeterministicResults)
{
    const Spec s{4, 19000.0, 0.71, 7.0};
    const Result a = dsp::fit::design (s, 44100.0, nullptr);
    const Result b = dsp::fit::design (s, 44100.0, nullptr);
    EXPECT_EQ (a.coeffs, b.coeffs);
    EXPECT_EQ (a.maxErrorDb, b.maxErrorDb);
    // The repeated call must give equal bits for a refined cascade as well, so no result may
    // depend on what an earlier call left behind.
    const Spec specs[3] = {{0, 15000.0, 1.0, 0.0}, {0, 15000.0, 0.5, 0.0}, {0, 15000.0, 1.0, 0.0}};
    Coeffs x[3], y[3];
    dsp::fit::designCascade (specs, 3, 44100.0, nullptr, x);
    dsp::fit::designCascade (specs, 3, 44100.0, nullptr, y);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (x[i], y[i]);
}

namespace
{

// Multiplies the sections and the prototypes before taking the error, so the 0.001 in errorDb
// applies once to the whole cascade. This differs from adding up section errors, which could also
// compensate each other. The frequencies are those of denseErrorDb with 600 points.
double cascadeDenseErrorDb (const Spec* specs, const Coeffs* sections, int n, double fs)
{
    double worst = 0.0;
    for (int i = 0; i < 600; ++i)
    {
        const double f = 20.0 * std::exp (std::log (0.499 * fs / 20.0) * i / 599.0);
        double t = 1.0, m = 1.0;
        for (int k = 0; k < n; ++k)
        {
            t *= eqref::analogMagnitude (specs[k].kind, specs[k].freqHz, specs[k].q, specs[k].gainDb, f);
            m *= eqref::biquadMagnitude (sections[k], f, fs);
        }
        worst = std::max (worst, std::abs (eqref::errorDb (m, t)));
    }
    return worst;
}

} // namespace

TEST (FilterFit, CascadeOfOneIsTheDesign)
{
    const Spec s{0, 17000.0, 0.9, 0.0};
    // Designed at a nearby frequency, so that the second half of the test has a usable start and
    // shows that the cascade passes it on to its single section.
    const Coeffs warm = dsp::fit::design ({0, 16500.0, 0.9, 0.0}, 44100.0, nullptr).coeffs;
    Coeffs out[1];
    dsp::fit::designCascade (&s, 1, 44100.0, nullptr, out);
    EXPECT_EQ (out[0], dsp::fit::design (s, 44100.0, nullptr).coeffs);
    dsp::fit::designCascade (&s, 1, 44100.0, &warm, out);
    EXPECT_EQ (out[0], dsp::fit::design (s, 44100.0, &warm).coeffs);
}

TEST (FilterFit, CascadeWithinToleranceIsNotRefined)
{
    // A 1 kHz high-pass at 96 kHz: each section alone is far below 0.05 dB, so the cascade keeps them.
    Spec specs[4];
    const auto qs = dsp::AnalogEQ::cutSectionQs (0.707, 4);
    for (int k = 0; k < 4; ++k)
        specs[k] = {dsp::fit::highPass, 1000.0, qs[(size_t)k], 0.0};
    Coeffs out[4];
    const double error = dsp::fit::designCascade (specs, 4, 96000.0, nullptr, out);
    EXPECT_LE (error, 0.05);
    // Exact equality is the proof: any refinement step would have changed at least the last bits
    // of a section.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (out[k], dsp::fit::design (specs[k], 96000.0, nullptr).coeffs);
}

TEST (FilterFit, HighCutCascadesFollowTheProductOfPrototypes)
{
    struct Row
    {
        double freqHz;
        double q;
        int sections;
        double fs;
    };
    const Row rows[] = {{20000.0, 0.707, 2, 44100.0}, {18000.0, 0.707, 3, 48000.0},
                        {15000.0, 2.0, 4, 44100.0},   {30000.0, 10.0, 4, 44100.0},
                        {40000.0, 0.707, 4, 96000.0}, {9000.0, 1.0, 2, 48000.0}};
    for (const auto& row : rows)
    {
        // Room for four sections, the largest count in the rows; a longer cascade needs larger
        // arrays here and below.
        Spec specs[4];
        const auto qs = dsp::AnalogEQ::cutSectionQs (row.q, row.sections);
        for (int k = 0; k < row.sections; ++k)
            specs[k] = {dsp::fit::lowPass, row.freqHz, qs[(size_t)k], 0.0};
        SCOPED_TRACE (std::to_string (row.sections) + " sections at " + std::to_string (row.freqHz) + " q "
                      + std::to_string (row.q) + " fs " + std::to_string (row.fs));
        Coeffs out[4];
        const double error = dsp::fit::designCascade (specs, row.sections, row.fs, nullptr, out);
        for (int k = 0; k < row.sections; ++k)
            expectStableMinimumPhase (out[k]);
        // Needed before the next check, which an infinite reported error would pass whatever was
        // measured.
        EXPECT_TRUE (std::isfinite (error));
        EXPECT_LE (cascadeDenseErrorDb (specs, out, row.sections, row.fs), error + 0.05);
        // No worse than the sections fitted one by one.
        Coeffs alone[4];
        for (int k = 0; k < row.sections; ++k)
            alone[k] = dsp::fit::design (specs[k], row.fs, nullptr).coeffs;
        // Refinement works on the joint error, so single sections may move away from their own
        // prototypes as long as the product does not get worse by more than 0.05 dB.
        EXPECT_LE (cascadeDenseErrorDb (specs, out, row.sections, row.fs),
                   cascadeDenseErrorDb (specs, alone, row.sections, row.fs) + 0.05);
    }
}

TEST (FilterFit, ParameterConversionClampsIntoTheStableRegion)
{
    struct Row
    {
        Coeffs in;
        double a1, a2; // expected after the round trip
    };
    // a2 limited to +-0.999, a1/(1 + a2) limited to +-0.999; stable input survives unchanged.
    const Row rows[] = {{{0.3, 0.2, 0.1, -1.2, 0.5}, -1.2, 0.5},
                        {{1.0, 0.0, 0.0, 0.0, 1.5}, 0.0, 0.999},
                        {{1.0, 0.0, 0.0, 0.0, -3.0}, 0.0, -0.999},
                        {{1.0, 0.0, 0.0, -2.5, 0.5}, -0.999 * 1.5, 0.5},
                        {{1.0, 0.0, 0.0, 4.0, 0.0}, 0.999, 0.0}};
    for (const auto& r : rows)
    {
        // The limits act on a2 first and then on the ratio a1 / (1 + a2). In the fourth row -2.5 /
        // 1.5 is about -1.667 and is held at -0.999, which gives a1 = -1.4985 with a2 still 0.5.
        // In the first row the ratio is -0.8, inside the limits.
        const dsp::fit::detail::Params p = dsp::fit::detail::toParams (r.in);
        EXPECT_EQ (p.b0, r.in.b0);
        EXPECT_EQ (p.b1, r.in.b1);
        EXPECT_EQ (p.b2, r.in.b2);
        const Coeffs back = dsp::fit::detail::toCoeffs (p);
        EXPECT_NEAR (back.a1, r.a1, 1e-12);
        EXPECT_NEAR (back.a2, r.a2, 1e-12);
        EXPECT_TRUE (back.isStable());
    }
    // Every finite parameter vector, however large, maps to a stable denominator.
    for (double t1 : {-6.0, -1.0, 0.0, 2.0, 6.0})
        for (double t2 : {-6.0, -0.5, 0.0, 3.0, 6.0})
            EXPECT_LT (eqref::largestRootMagnitude (dsp::fit::detail::toCoeffs ({1.0, 0.0, 0.0, t1, t2}).a1,
                                                    dsp::fit::detail::toCoeffs ({1.0, 0.0, 0.0, t1, t2}).a2),
                       1.0);
}

TEST (FilterFit, LevenbergMarquardtLowersTheCost)
{
    const double fs = 44100.0;
    const Spec s{2, 15000.0, 1.5, 9.0};
    dsp::fit::detail::Grid grid;
    dsp::fit::detail::buildGrid (grid, s, fs);
    // The cookbook section is a valid but poor start this close to Nyquist, which leaves the
    // iteration something to gain.
    const dsp::fit::detail::Params start = dsp::fit::detail::toParams (dsp::fit::cookbook (s, fs));
    double r[120];
    const double before = dsp::fit::detail::evaluate (grid, start, r, nullptr);

    auto unchanged = start;
    // With no iterations allowed the parameters must come back bit for bit, without even a round
    // trip through another form.
    dsp::fit::detail::levenbergMarquardt (grid, unchanged, 0);
    EXPECT_EQ (unchanged.b0, start.b0);
    EXPECT_EQ (unchanged.theta2, start.theta2);

    double previous = before;
    // Each count starts again from the same point, so a longer run repeats the shorter one and
    // continues it; its cost can therefore only be equal or lower. After 80 iterations it must be
    // below a hundredth of the start.
    for (int iterations : {1, 5, 80})
    {
        auto p = start;
        dsp::fit::detail::levenbergMarquardt (grid, p, iterations);
        const double after = dsp::fit::detail::evaluate (grid, p, r, nullptr);
        EXPECT_LE (after, previous) << iterations;
        previous = after;
    }
    EXPECT_LT (previous, 0.01 * before);
}

TEST (FilterFit, EmptyCascadeWritesNothing)
{
    // Recognisable values, so that any write to the output shows up.
    Coeffs out[1] = {{7.0, 7.0, 7.0, 0.5, 0.25}};
    const Spec s{};
    EXPECT_EQ (dsp::fit::designCascade (&s, 0, 48000.0, nullptr, out), 0.0);
    EXPECT_EQ (out[0], (Coeffs{7.0, 7.0, 7.0, 0.5, 0.25}));
}

// The iteration compiled for AVX2 performs, lane by lane, the operations of the SSE2 build in the
// same order: from cookbook, matched and far-off starts (one whose magnitudes overflow to
// infinity) both must end on the same bits, whichever the processor picks.
TEST (FilterFit, LevenbergMarquardtGivesTheSameBitsOnEveryInstructionSet)
{
    using dsp::InstructionSet;
    // Has to come before the first avx2 call, which such a processor could not execute.
    if (!dsp::processorHasAvx2())
        GTEST_SKIP() << "the processor has no AVX2";

    for (double fs : rates)
        for (const FitCase& fc : fitCases)
        {
            const Spec s = specOf (fc, fs);
            SCOPED_TRACE (describe (s, fs));
            dsp::fit::detail::Grid grid;
            dsp::fit::detail::buildGrid (grid, s, fs);
            const dsp::fit::detail::Params starts[] = {
                dsp::fit::detail::toParams (dsp::fit::cookbook (s, fs)),
                dsp::fit::detail::toParams (dsp::fit::detail::matchedStart (s, fs)),
                {1e200, -3e199, 2e199, 0.5, -0.25},
            };
            for (const auto& start : starts)
            {
                // The iteration works in place, so each run needs its own copy of the start.
                auto narrow = start, wide = start;
                dsp::fit::detail::levenbergMarquardt (grid, narrow, 80, InstructionSet::sse2);
                dsp::fit::detail::levenbergMarquardt (grid, wide, 80, InstructionSet::avx2);
                const double a[] = {narrow.b0, narrow.b1, narrow.b2, narrow.theta1, narrow.theta2};
                const double b[] = {wide.b0, wide.b1, wide.b2, wide.theta1, wide.theta2};
                // Comparing the bit patterns is stricter than comparing doubles, since 0.0 and
                // -0.0 count as different, and it also allows two identical NaNs, which would
                // never compare equal as numbers.
                for (int k = 0; k < 5; ++k)
                    EXPECT_EQ (std::bit_cast<std::uint64_t> (a[k]), std::bit_cast<std::uint64_t> (b[k]))
                        << "parameter " << k << ": " << a[k] << " vs " << b[k];
            }
        }
}
