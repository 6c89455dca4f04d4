/*
 * Checks a circuit model built from one-pole high-passes, two clippers and transformers, starting
 * with its parameters and tables and ending with whole blocks. Expected values come mostly from
 * formulas written out here, so table lookups are compared with a separate computation. The signal
 * tests share one model whose tables are rebuilt when the rate changes, pick a type, oversampling
 * factor and anti-aliasing with select, and feed samples through processSample. They rely on
 * select to start the channels from rest; a run that inherited older state would break the
 * comparisons.
 */
#include "tests/engine/SpectrumProbe.h"

#include "engine/dsp/ReducedCircuitModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using dsp::ReducedCircuitCoefficients;
using dsp::ReducedCircuitModel;
using dsp::ReducedCircuitSpec;

const char* modelName (int m)
{
    // Indexed by the zero-based model number that forModel takes. The types passed to select start
    // at 1, hence the m + 1 and type - 1 in the tests.
    static const char* names[]{"Brit", "N-Type", "FSF", "A-Type"};
    return names[m];
}

// The clipper curve written out from its definition.
double clipRef (double x, double a, double p, double b)
{
    auto s = [a, p] (double u)
    {
        const double r = std::abs (u / a);
        // Returns the ceiling directly, because the power below can overflow. With p = 8 and r =
        // 1e20, r^16 is infinite, so the quotient would come out as 0 instead of the ceiling.
        if (r > 1e6)
            return std::copysign (std::abs (a), u);
        return u / std::pow (1.0 + std::pow (r, 2.0 * p), 1.0 / (2.0 * p));
    };
    // This is the derivative of s at the bias point a * b, where r = |b|. Dividing by it gives the
    // curve slope 1 at x = 0, and subtracting s (a * b) makes it pass through 0. With b = 0 the
    // slope is 1 and the curve is s itself.
    const double slope = std::pow (1.0 + std::pow (std::abs (b), 2.0 * p), -1.0 - 1.0 / (2.0 * p));
    return (s (x + a * b) - s (a * b)) / slope;
}

// Integral of clipRef from 0 to x by the midpoint rule on 20000 panels.
double clipIntegralRef (double x, double a, double p, double b)
{
    const int n = 20000;
    // The step carries the sign of x, so a negative x integrates downwards from 0, and x = 0 gives
    // 0.
    const double h = x / n;
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += clipRef ((j + 0.5) * h, a, p, b);
    return sum * h;
}

struct ClipParams
{
    // Ceiling, knee and bias. The bias is a fraction of the ceiling: it shifts the input by a * b.
    double a, p, b;
};

ClipParams clipParams (int model, int which)
{
    const auto s = ReducedCircuitSpec::forModel (model);
    // 0 picks the first clipper and any other value the second.
    return which == 0 ? ClipParams{s.clip1Ceiling, s.clip1Knee, s.clip1Bias}
                      : ClipParams{s.clip2Ceiling, s.clip2Knee, s.clip2Bias};
}

// Bilinear (trapezoidal) one-pole high-pass s / (s + 2 pi fc) with gamma = pi fc / fs, on the unit
// circle: H(z) = (1 - z^-1) / ((1 + gamma) - (1 - gamma) z^-1).
std::complex<double> onePoleHighPass (double fc, double f, double fs)
{
    const double gamma = std::numbers::pi * fc / fs;
    const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    return (1.0 - z1) / ((1.0 + gamma) - (1.0 - gamma) * z1);
}

// The model's linear response: input, middle and output high-passes times the weighted branches.
std::complex<double> linearResponse (int model, double f, double fs)
{
    const auto s = ReducedCircuitSpec::forModel (model);
    // Corner of each parallel branch in hertz, in the order of branchWeights. Weights can be
    // negative, as Brit's last one is, so the branches are summed as complex numbers before any
    // magnitude is taken.
    static constexpr double corners[]{0.3, 2.0, 15.0, 60.0, 250.0, 1000.0, 4000.0, 12000.0, 30000.0, 80000.0};
    std::complex<double> branches{};
    for (size_t j = 0; j < 10; ++j)
        branches += s.branchWeights[j] * onePoleHighPass (corners[j], f, fs);
    return onePoleHighPass (s.inputCornerHz, f, fs) * onePoleHighPass (s.midCornerHz, f, fs)
           * onePoleHighPass (s.outputCornerHz, f, fs) * branches;
}

// Returns the same object on every call. Asking for another rate rebuilds the tables of a model
// obtained earlier, so a test must finish with one rate before it requests the next.
ReducedCircuitModel& sharedModel (double rate)
{
    static ReducedCircuitModel model;
    static double builtFor = 0.0;
    if (builtFor != rate)
    {
        model.buildTables (rate);
        builtFor = rate;
    }
    return model;
}

// Channel state carries over from one call to the next; a caller that needs a start from rest
// calls select first.
std::vector<double> runChannel (ReducedCircuitModel& m, const std::vector<double>& x, int c = 0)
{
    std::vector<double> y (x.size());
    // Passing through float means that exact comparisons between two runs are made at single
    // precision.
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = (double)(float)m.processSample (c, x[i]);
    return y;
}

std::vector<double> sine (double amp, double freq, double rate, size_t n)
{
    std::vector<double> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = amp * std::sin (2.0 * std::numbers::pi * freq * (double)i / rate);
    return x;
}

// Drops the settling part of a run. n must not exceed the length of v, or the range would start
// before the vector.
std::vector<double> tail (const std::vector<double>& v, size_t n)
{
    return {v.end() - (long)n, v.end()};
}
} // namespace

//==================================================================================================
TEST (ReducedSpec, ModelsTakeTheirRowsAndFixedFields)
{
    struct Case
    {
        int model;
        const char* field;
        double actual, expected;
    };
    const auto brit = ReducedCircuitSpec::forModel (0);
    const auto nType = ReducedCircuitSpec::forModel (1);
    const auto fsf = ReducedCircuitSpec::forModel (2);
    const auto aType = ReducedCircuitSpec::forModel (3);
    // The flux scales and the N-Type square-law strength are expected as exponentials, so the
    // literals are their natural logarithms: exp (-4.828) is about 0.0080.
    const Case cases[] = {
        {0, "inputCornerHz", brit.inputCornerHz, 3.463562006046425},
        {0, "outputCornerHz", brit.outputCornerHz, 0.10000000006635328},
        {0, "inputFluxScale", brit.inputFluxScale, std::exp (-4.8283137373023015)},
        {0, "squareLawStrength", brit.squareLawStrength, 0.0},
        {0, "squareLawThreshold", brit.squareLawThreshold, 1.0},
        {0, "branchWeights[9]", brit.branchWeights[9], -0.3134774234202374},
        {1, "squareLawStrength", nType.squareLawStrength, std::exp (7.818679421331468)},
        {1, "squareLawThreshold", nType.squareLawThreshold, 0.6874263982839506},
        {1, "envelopeThreshold", nType.envelopeThreshold, 2.0131208456335976},
        {1, "envelopeRelease", nType.envelopeRelease, 0.1},
        {1, "outputLinearFraction", nType.outputLinearFraction, 0.075},
        {1, "outputBias", nType.outputBias, -0.4809375364914061},
        {1, "inputLinearFraction", nType.inputLinearFraction, 0.05},
        {2, "clip2Ceiling", fsf.clip2Ceiling, 7.99975183213224},
        {2, "outputFluxScale", fsf.outputFluxScale, std::exp (-4.41719027035195)},
        {2, "outputLinearFraction", fsf.outputLinearFraction, 0.1},
        {2, "squareLawStrength", fsf.squareLawStrength, 0.0},
        {3, "clip1Knee", aType.clip1Knee, 7.99184396996163},
        {3, "envelopeRelease", aType.envelopeRelease, 0.02},
        {3, "branchWeights[0]", aType.branchWeights[0], 0.27975041596629024},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << modelName (c.model) << " " << c.field);
        // The tolerance is relative, so an expected 0, as for the square-law strength of Brit and
        // FSF, must be met exactly.
        EXPECT_NEAR (c.actual, c.expected, 1e-12 * std::abs (c.expected));
    }
    EXPECT_FALSE (brit.inputTransformer);
    EXPECT_FALSE (brit.outputTransformer);
    for (const auto& s : {nType, fsf, aType})
        EXPECT_TRUE (s.inputTransformer && s.outputTransformer);
}

//==================================================================================================
TEST (ReducedClip, TableFollowsTheExactCurve)
{
    // Catmull-Rom over the compressed axis: within 1e-6 up to |x| = 2, where the table is
    // dense, and within 2e-5 out to 64, where its points are far apart.
    for (int m = 0; m < 4; ++m)
        for (int which = 0; which < 2; ++which)
        {
            SCOPED_TRACE (testing::Message() << modelName (m) << " clipper " << which + 1);
            const auto cp = clipParams (m, which);
            dsp::ReducedClip clip;
            clip.prepare (cp.a, cp.p, cp.b, false);
            // The sweep runs past 64 on both sides, so it covers the table and the formula that
            // takes over at its ends.
            for (double x = -70.0; x <= 70.0; x += 0.0173)
            {
                const double tol = std::abs (x) <= 2.0 ? 1e-6 : 2e-5;
                ASSERT_NEAR (clip.process (x), clipRef (x, cp.a, cp.p, cp.b), tol) << x;
            }
            // Silence must stay exactly silent, so no interpolation residue is allowed at 0.
            EXPECT_EQ (clip.process (0.0), 0.0);
            const double h = 1e-4;
            // First confirms that the reference has unit slope at 0, then asks the same of the
            // table with a wider tolerance for its interpolation.
            EXPECT_NEAR ((clipRef (h, cp.a, cp.p, cp.b) - clipRef (-h, cp.a, cp.p, cp.b)) / (2 * h), 1.0,
                         1e-6);
            EXPECT_NEAR ((clip.process (h) - clip.process (-h)) / (2 * h), 1.0, 2e-3);
            // Table and formula meet at the table's end.
            EXPECT_NEAR (clip.process (std::nextafter (64.0, 0.0)), clip.process (64.0), 1e-9);
            EXPECT_NEAR (clip.process (-std::nextafter (64.0, 0.0)), clip.process (-64.0), 1e-9);
            // 64 itself already takes the formula, so equality is exact here, while the next
            // smaller double is read from the table.
            EXPECT_EQ (clip.process (64.0), clipRef (64.0, cp.a, cp.p, cp.b));
        }
}

TEST (ReducedClip, BritFirstClipperIsAsymmetric)
{
    dsp::ReducedClip clip;
    const auto cp = clipParams (0, 0);
    clip.prepare (cp.a, cp.p, cp.b, false);
    // An odd curve would make this sum 0; the bias makes the two half-waves differ.
    EXPECT_GT (std::abs (clip.process (3.0) + clip.process (-3.0)), 0.01);
    EXPECT_NEAR (clip.process (3.0) + clip.process (-3.0),
                 clipRef (3.0, cp.a, cp.p, cp.b) + clipRef (-3.0, cp.a, cp.p, cp.b), 2e-5);
}

TEST (ReducedClip, AntiAliasingCurveHoldsTheCurveAndItsIntegral)
{
    for (int m = 0; m < 4; ++m)
        for (int which = 0; which < 2; ++which)
        {
            SCOPED_TRACE (testing::Message() << modelName (m) << " clipper " << which + 1);
            const auto cp = clipParams (m, which);
            dsp::ReducedClip clip;
            clip.prepare (cp.a, cp.p, cp.b, true);
            // Fatal, because the curve is dereferenced on the next line.
            ASSERT_NE (clip.curve, nullptr);
            const auto& c = *clip.curve;
            EXPECT_EQ (c.points[0], -64.0);
            EXPECT_EQ (c.points[2048], 64.0);
            EXPECT_EQ (c.points[1024], 0.0);
            // Index 1024 is x = 0, and the integral is anchored there, which matches
            // clipIntegralRef starting from 0.
            EXPECT_EQ (c.integrals[1024], 0.0);
            for (int i = 0; i <= 2048; i += 97)
            {
                SCOPED_TRACE (i);
                const double x = c.points[(size_t)i];
                EXPECT_NEAR (c.values[(size_t)i], clipRef (x, cp.a, cp.p, cp.b),
                             1e-12 * (1.0 + std::abs (x)));
                // Trapezoids over the table's segments: the error grows with the segment width,
                // about (1 + |x|)^2 / 1040 at x.
                EXPECT_NEAR (c.integrals[(size_t)i], clipIntegralRef (x, cp.a, cp.p, cp.b),
                             3e-6 * (1.0 + x * x));
            }
            // Preparing again without anti-aliasing must drop the earlier curve, so that it cannot
            // outlive the parameters it was built from.
            clip.prepare (cp.a, cp.p, cp.b, false);
            EXPECT_EQ (clip.curve, nullptr);
        }
}

//==================================================================================================
TEST (CurveADAA, FirstSamplePlainThenSegmentMeansAndIntegralQuotients)
{
    dsp::ReducedClip clip;
    const auto cp = clipParams (3, 0);
    clip.prepare (cp.a, cp.p, cp.b, true);
    const auto& curve = *clip.curve;

    // Remembers the previous input, so the checks below form one sequence, x0, x1, x2 and then the
    // far values, and depend on that order.
    dsp::CurveADAA adaa;
    const double x0 = 1.3;
    double v0, i0;
    int s0;
    // evaluate is static and yields value, integral and segment index without touching the state
    // of adaa.
    dsp::CurveADAA::evaluate (curve, x0, v0, i0, s0);
    EXPECT_NEAR (v0, clipRef (x0, cp.a, cp.p, cp.b), 1e-5);
    // With no previous input there is no interval to average over, so the plain curve value is
    // returned.
    EXPECT_EQ (adaa.process (x0, curve), v0);

    // Within one segment: value + (1 - slope) (x - xPrev) / 2.
    const double x1 = x0 + 1e-6;
    double v1, i1;
    int s1;
    dsp::CurveADAA::evaluate (curve, x1, v1, i1, s1);
    // The closed form below holds only if both points share a segment, which the step of 1e-6 is
    // meant to ensure.
    ASSERT_EQ (s0, s1);
    // On a straight segment the mean over the step is v1 - slope * dx / 2. Adding half the input
    // step, dx / 2, gives the expected value. Where the slope is 1 the two halves cancel and the
    // result is v1, so the linear range is not delayed by the averaging.
    EXPECT_NEAR (adaa.process (x1, curve), v1 + (1.0 - curve.slopes[(size_t)s1]) * (x1 - x0) / 2.0, 1e-15);

    // Across segments: mean of the curve over [xPrev, x] (numerically) plus half the step.
    const double x2 = -0.4;
    const int n = 20000;
    // A mean does not depend on direction, so running from x1 down to x2 needs no change of sign.
    double mean = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double v, i;
        int s;
        dsp::CurveADAA::evaluate (curve, x1 + (x2 - x1) * (j + 0.5) / n, v, i, s);
        mean += v / n;
    }
    EXPECT_NEAR (adaa.process (x2, curve), mean + (x2 - x1) / 2.0, 1e-7);

    // Far beyond the ends: the value is held and the result limited to four times the end values.
    adaa.process (1e4, curve);
    // Half of this step is 5000, which would swamp the held curve value if the result were not
    // limited.
    EXPECT_LE (adaa.process (2e4, curve), 4.0 * curve.values[2048]);
    adaa.reset();
    // Once unprimed, the next sample counts as a first one again and does not average across the
    // reset.
    EXPECT_FALSE (adaa.primed);
}

//==================================================================================================
TEST (ReducedTransformer, TableInvertsTheCoreCurve)
{
    dsp::ReducedTransformer t;
    t.prepare (9.296266809838045, std::exp (-2.525728644308256), 0.05, 0.0, 48000.0);
    dsp::ReducedTransformer biased;
    // A second core with non-zero bias, so that the beta terms of g take part in the check.
    biased.prepare (2.59527380003121, std::exp (-3.8164150872894944), 0.075, -0.4809375364914061, 48000.0);
    for (const auto* tr : {&t, &biased})
        for (int i = 0; i <= 2048; i += 31)
        {
            SCOPED_TRACE (i);
            // Maps the index to the compressed axis and back to the input: i = 1024 gives u = 0,
            // and i = 2048 gives tt = 8/9 and u = (8/9) / (1/9) = 8, the table's end.
            const double tt = (i - 1024) / 1152.0;
            const double u = tt / (1.0 - std::abs (tt));
            // The entry is pushed through the forward curve g and must return u, so no inverse has
            // to be computed here.
            const double v = tr->table[(size_t)i];
            // g(v) = c v + (a v + (tanh(beta + v) - tanh beta)(1 - a)) / d, written out here.
            const double a = tr->linearFraction, beta = tr->bias;
            // d is the slope of the numerator at v = 0, so the fraction starts with slope 1 and g
            // with slope c + 1. With beta = 0, d is 1.
            const double d = (1.0 - std::tanh (beta) * std::tanh (beta)) * (1.0 - a) + a;
            const double g =
                tr->cutoff * v + (a * v + (std::tanh (beta + v) - std::tanh (beta)) * (1.0 - a)) / d;
            EXPECT_NEAR (g, u, 1e-12 * (1.0 + std::abs (u)));
        }
}

TEST (ReducedTransformer, SmallSignalIsTheTrapezoidalHighPass)
{
    // y[n] = ((x[n] - x[n-1]) + (1 - gamma) y[n-1]) / (1 + gamma) is the bilinear one-pole
    // high-pass at fc; the transformer matches it while its core stays linear.
    const double fs = 48000.0, fc = 9.296266809838045;
    dsp::ReducedTransformer t;
    t.prepare (fc, std::exp (-2.525728644308256), 0.05, 0.0, fs);
    const double gamma = std::numbers::pi * fc / fs;
    // The caller holds the transformer's memory. A state of 0 is rest, which matches xPrev = yPrev
    // = 0 in the reference.
    double state = 0.0, xPrev = 0.0, yPrev = 0.0;
    for (int n = 0; n < 4800; ++n)
    {
        // The offset turns the first sample into a step from rest. Its decay, with a time constant
        // of about 820 samples, is what reveals the corner within the 4800 samples.
        const double x = 1e-4 * std::sin (2.0 * std::numbers::pi * 200.0 * n / fs) + 1e-4;
        const double y = t.process (x, state);
        const double expected = ((x - xPrev) + (1.0 - gamma) * yPrev) / (1.0 + gamma);
        // The compressed axis bends at 0, and Catmull-Rom across the bend reads the table about
        // 0.09 % high for |u| < 5e-4, which moves the corner by as much: allow 5e-4 of the peak.
        ASSERT_NEAR (y, expected, 1e-7) << n;
        xPrev = x;
        // The reference recurses on its own output rather than on y, so errors of the transformer
        // cannot leak into the expected values.
        yPrev = expected;
    }
    // A held input decays to 0.
    for (int n = 0; n < 48000; ++n)
        yPrev = t.process (0.01, state);
    // One second is nearly 60 time constants, so what is left should be rounding alone.
    EXPECT_NEAR (yPrev, 0.0, 1e-9);
}

//==================================================================================================
TEST (ReducedModel, SmallSignalResponseIsTheProductOfItsOnePoles)
{
    // -60 dBFS sine: clippers and transformers are linear there, so the model is its one-poles.
    const double amp = 0.001;
    for (double fs : {44100.0, 48000.0, 96000.0})
    {
        auto& model = sharedModel (fs);
        // Every tested frequency is a multiple of 10 Hz, so the window holds whole periods and the
        // bin picks up no leakage.
        const size_t window = (size_t)(fs / 10.0); // 10 Hz bins
        for (int m = 0; m < 4; ++m)
            for (double f : {20.0, 100.0, 1000.0, 5000.0, 12000.0, 18000.0})
            {
                SCOPED_TRACE (testing::Message() << fs << " Hz " << modelName (m) << " at " << f << " Hz");
                model.select (m + 1, 1, true);
                // One second of run-in precedes the measured window.
                const auto y = runChannel (model, sine (amp, f, fs, (size_t)fs + window));
                const double measured = std::abs (probe::bin (tail (y, window), f, fs)) / amp;
                const double expected = std::abs (linearResponse (m, f, fs));
                // 0.02 dB is about 0.23 % in amplitude.
                EXPECT_NEAR (probe::db (measured / expected), 0.0, 0.02);
            }
    }
}

TEST (ReducedModel, SelectionPicksRateSetModelAndAntiAliasing)
{
    auto& model = sharedModel (48000.0);
    struct Case
    {
        int type, factor;
        bool antiAlias;
        int set, index;
        bool expectAntiAlias;
    };
    // The set index is the base-2 logarithm of the factor, rounded down and capped at 3: factor 3
    // gives set 1, 6 gives set 2 and 16 gives set 3. Types are clamped to 1 to 4, so 0 selects
    // index 0 and 7 selects index 3. Anti-aliasing is granted at factor 1 alone, whatever is
    // requested.
    const Case cases[] = {{1, 1, true, 0, 0, true},  {2, 1, false, 0, 1, false}, {3, 2, true, 1, 2, false},
                          {4, 4, true, 2, 3, false}, {4, 8, true, 3, 3, false},  {7, 16, true, 3, 3, false},
                          {0, 3, true, 1, 0, false}, {2, 6, true, 2, 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " factor " << c.factor);
        model.select (c.type, c.factor, c.antiAlias);
        for (const auto& ch : model.channels)
        {
            // Compares addresses: channels point into the shared tables, so those tables must
            // outlive their use.
            EXPECT_EQ (ch.coefficients, &model.tables->sets[(size_t)c.set][(size_t)c.index]);
            EXPECT_EQ (ch.clipAntiAlias, c.expectAntiAlias);
        }
        // The requested values are remembered as given, so type 7 and factor 16 stay 7 and 16
        // here.
        EXPECT_EQ (model.lastType, c.type);
        EXPECT_EQ (model.lastFactor, c.factor);
    }
    // Only the 1x set carries anti-aliasing curves.
    for (int k = 0; k < 4; ++k)
        for (const auto& coeffs : model.tables->sets[(size_t)k])
            EXPECT_EQ (coeffs.clip1.curve != nullptr, k == 0);
    // The coefficient sets run at the device rate times 2^k.
    EXPECT_NEAR (model.tables->sets[3][2].gMid,
                 std::numbers::pi * 1.8561247328110924 / 384000.0
                     / (1.0 + std::numbers::pi * 1.8561247328110924 / 384000.0),
                 1e-18);
}

TEST (ReducedModel, SquareLawActsOnlyAboveThresholdOnceTheEnvelopeIsUp)
{
    // A ReducedCircuitSpec with linear clippers and negligible outer high-passes leaves the middle
    // stage in view.
    const double fs = 48000.0;
    auto spec = ReducedCircuitSpec::forModel (1);
    spec.inputTransformer = spec.outputTransformer = false;
    spec.inputCornerHz = spec.outputCornerHz = 1e-9;
    // Ceilings this far above the test inputs keep both clippers in their linear range.
    spec.clip1Ceiling = spec.clip2Ceiling = 1e7;
    spec.clip1Bias = spec.clip2Bias = 0.0;
    // Leaves a single branch, the 0.3 Hz high-pass, at weight 1.
    spec.branchWeights = {1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ReducedCircuitCoefficients coeffs;
    coeffs.prepare (fs, spec, false);

    const double gamma = std::numbers::pi * spec.midCornerHz / fs;
    // The first output of a high-pass at rest is x / (1 + gamma) = x (1 - g0), so the expected
    // output is h scaled by 1 - g0.
    const double g0 = std::numbers::pi * 0.3 / fs / (1.0 + std::numbers::pi * 0.3 / fs);
    const double K = std::numbers::pi * spec.squareLawStrength / fs;
    const double theta = spec.squareLawThreshold, E = spec.envelopeThreshold;

    struct Case
    {
        double x;
        const char* what;
    };
    const Case cases[] = {{0.5, "below the threshold"},
                          {1.5, "above threshold, envelope below E"},
                          {3.0, "envelope between E and 2E"},
                          {5.0, "envelope above 2E"},
                          {-5.0, "negative half-wave"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new state for each case, since the formula below describes a first sample from rest.
        // The state points to coeffs, which has to stay alive as long as it is used.
        dsp::ReducedChannelState ch;
        ch.coefficients = &coeffs;
        const double y = ch.process (c.x);
        // First sample from rest: the stage solves (1 + gamma) h + Ke (h - theta)^2 = x for h > theta.
        const double linear = c.x / (1.0 + gamma);
        double h = linear;
        // The negative case ends here: its linear value lies below the threshold, so it stays
        // linear although the envelope is high.
        if (linear > theta)
        {
            // From rest the envelope is taken as |x| itself. With E about 2.013, x = 3 gives e =
            // 0.49 and the smoothstep 3e^2 - 2e^3 about 0.485; x = 1.5 clamps to 0 and x = 5 to 1.
            const double e = std::clamp ((std::abs (c.x) - E) / E, 0.0, 1.0);
            const double Ke = K * e * e * (3.0 - 2.0 * e);
            // Root of Ke h'^2 + (1 + gamma) h' - (x - (1 + gamma) theta) = 0, h' = h - theta.
            const double q = c.x - (1.0 + gamma) * theta;
            // q is positive here because linear > theta, so the plus sign picks the root above the
            // threshold. Ke = 0 has to branch off, as the formula would divide by it.
            h = Ke > 0.0 ? theta
                               + (-(1.0 + gamma) + std::sqrt ((1.0 + gamma) * (1.0 + gamma) + 4.0 * Ke * q))
                                     / (2.0 * Ke)
                         : linear;
            EXPECT_NEAR ((1.0 + gamma) * h + Ke * (h - theta) * (h - theta), c.x, 1e-9);
        }
        // Tolerance: interpolation of the (linear) clipper tables.
        EXPECT_NEAR (y, h * (1.0 - g0), 1e-7 * std::abs (c.x));
    }
    // Other models have no square-law term.
    for (int m : {0, 2, 3})
        EXPECT_EQ (ReducedCircuitSpec::forModel (m).squareLawStrength, 0.0);
}

//==================================================================================================
TEST (ReducedModel, ClipAntiAliasingLowersAliasesOfAHighSine)
{
    // 7 kHz at 48 kHz driven into both clippers; bins other than DC and 7, 14, 21 kHz are aliases.
    const double fs = 48000.0;
    auto& model = sharedModel (fs);
    auto aliasPower = [] (const std::vector<double>& v)
    {
        const auto p = probe::powerSpectrum (v);
        double sum = 0.0;
        // A window of 4800 samples makes bins of 10 Hz, so 7 kHz is bin 700. The fourth harmonic,
        // 28 kHz, folds to 20 kHz and is counted through bin 2000. Starting at 1 leaves out DC.
        for (size_t k = 1; k < p.size(); ++k)
            if (k != 700 && k != 1400 && k != 2100)
                sum += p[k];
        return sum;
    };
    struct Case
    {
        int type;
        double amp;
    };
    const Case cases[] = {{1, 4.0}, {2, 6.0}, {3, 3.0}, {4, 4.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (modelName (c.type - 1));
        const auto x = sine (c.amp, 7000.0, fs, 9600);
        model.select (c.type, 1, true);
        const auto smooth = tail (runChannel (model, x), 4800);
        // Selecting again restarts the channel, so both runs process the same signal from the same
        // state.
        model.select (c.type, 1, false);
        const auto plain = tail (runChannel (model, x), 4800);
        const double reductionDb = 10.0 * std::log10 (aliasPower (plain) / aliasPower (smooth));
        // Puts the measured figure in the test report, which shows the margin as well as the
        // verdict.
        RecordProperty (std::string ("aliasReductionDb_") + modelName (c.type - 1),
                        std::to_string (reductionDb));
        // 3 dB means that the alias power is at least halved.
        EXPECT_GE (reductionDb, 3.0);
    }
}

TEST (ReducedModel, DistortionGrowsWithLevel)
{
    // Harmonics 2 to 5 of a 1 kHz sine relative to the fundamental, at -40, -12 and +6 dBFS:
    // clean at the two lower levels, clearly clipped at the top one.
    const double fs = 48000.0;
    auto& model = sharedModel (fs);
    for (int type = 1; type <= 4; ++type)
    {
        SCOPED_TRACE (modelName (type - 1));
        auto thd = [&model, fs, type] (double amp)
        {
            // Each level starts afresh, so no charge from one run colours the next.
            model.select (type, 1, true);
            // The last 4800 samples hold exactly 100 periods of 1 kHz, so fundamental and
            // harmonics sit on whole bins.
            const auto y = tail (runChannel (model, sine (amp, 1000.0, fs, 48000 + 4800)), 4800);
            const double fund = std::abs (probe::bin (y, 1000.0, fs));
            double harm = 0.0;
            for (int k = 2; k <= 5; ++k)
                harm += std::norm (probe::bin (y, 1000.0 * k, fs));
            // Both terms are powers, hence the factor 10: -60 dB corresponds to harmonics at 0.1 %
            // of the fundamental's amplitude.
            return 10.0 * std::log10 (harm / (fund * fund));
        };
        const double quiet = thd (0.01), moderate = thd (0.25), loud = thd (2.0);
        EXPECT_LT (quiet, -60.0);
        EXPECT_LT (moderate, -35.0);
        EXPECT_GT (loud, -30.0);
        EXPECT_GT (loud, moderate + 10.0);
    }
}

//==================================================================================================
TEST (ReducedModel, NonFiniteInputClearsTheChannelAndProcessingContinues)
{
    const double fs = 48000.0;
    auto& model = sharedModel (fs);
    const auto before = sine (1.5, 300.0, fs, 500);
    const auto after = sine (0.8, 1000.0, fs, 500);
    for (int type = 1; type <= 4; ++type)
        for (bool aa : {false, true})
            for (double bad :
                 {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()})
            {
                SCOPED_TRACE (testing::Message() << modelName (type - 1) << " aa " << aa << " input " << bad);
                model.select (type, 1, aa);
                // Reference run from rest, with the same settings as the disturbed run below.
                const auto fresh = runChannel (model, after);

                model.select (type, 1, aa);
                runChannel (model, before);
                // A NaN kept in a filter state would feed back into later samples, so the bad
                // sample must give 0 and also reset the channel.
                EXPECT_EQ (model.processSample (0, bad), 0.0);
                const auto y = runChannel (model, after);
                for (size_t i = 0; i < y.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (y[i])) << i;
                    // Exact equality shows that nothing of the earlier signal or the bad sample
                    // remains: the channel acts as it does right after select.
                    ASSERT_EQ (y[i], fresh[i]) << i;
                }
            }
}

TEST (ReducedModel, FrameRampsGeometricallyOntoTheTarget)
{
    auto& model = sharedModel (48000.0);
    model.select (2, 1, true);
    model.rampGain = 1.0f;
    model.rampTarget = 4.0f;
    model.rampLeft = 100;
    // The hundredth root of 4, about 1.01396, so every sample raises the gain by the same ratio
    // and 100 samples reach the target.
    model.rampMultiplier = (float)std::exp (std::log (4.0) / 100.0);
    std::vector<float> left (60, 0.1f), right (60, -0.1f);
    float* chans[] = {left.data(), right.data()};
    model.processFrame (chans, 2, 60);
    // The ramp counts sample frames and not channels: 60 samples on two channels take 60 steps off
    // 100.
    EXPECT_EQ (model.rampLeft, 40);
    // 4^0.6 is about 2.297.
    EXPECT_NEAR (model.rampGain, std::pow (4.0, 60.0 / 100.0), 1e-4);
    model.processFrame (chans, 2, 60);
    EXPECT_EQ (model.rampLeft, 0);
    // The second block has 60 samples but 40 steps left. The counter must stop at 0, and the gain
    // must equal the target exactly, without the rounding gathered over 100 float products.
    EXPECT_EQ (model.rampGain, 4.0f);

    // A non-finite sample on one channel gives 0 there and leaves the other channel alone.
    std::vector<float> a{0.2f, std::numeric_limits<float>::quiet_NaN(), 0.2f}, b{0.2f, 0.2f, 0.2f};
    float* pair[] = {a.data(), b.data()};
    model.processFrame (pair, 2, 3);
    EXPECT_EQ (a[1], 0.0f);
    EXPECT_TRUE (std::isfinite (a[2]));
    EXPECT_NE (b[1], 0.0f);
}
