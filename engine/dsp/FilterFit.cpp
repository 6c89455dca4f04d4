/*
 * Turns analogue prototypes into digital second-order sections whose magnitude follows the
 * prototype almost up to Nyquist. The single-section design samples the target on a frequency
 * grid, runs a Levenberg-Marquardt fit from one or more starting sections and keeps the result
 * with the smallest worst-case dB error. The cascade design first designs its sections separately,
 * then refits them one at a time against what the others leave of the common target. Grids are
 * read in pairs of points, and their split arrays and log targets must be filled by finishGrid
 * before a fit or an error measure uses them.
 */
#include "engine/dsp/FilterFit.h"

#include "engine/dsp/FitKernels.h"
#include "numerics/Double2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dsp::fit
{

namespace
{

constexpr double pi = std::numbers::pi;
// 20 / ln 10: turns a natural logarithm of a magnitude ratio into dB.
constexpr double dbPerNeper = 8.685889638065035;
// ln 20, the lower edge of the grid.
constexpr double ln20 = 2.995732273553991;
// Offset added to both magnitudes in the error measure so that deep stop bands do not dominate.
constexpr double magFloor = 0.001;

/** A prototype with its gain factors worked out once, evaluated at many frequencies. */
struct Prototype
{
    int kind;
    double f0;
    double invQ;
    double a;     // 10^(gainDb/40)
    double sqrtA; // sqrt(a)

    explicit Prototype (const Spec& spec) noexcept
        : kind (spec.kind)
        , f0 (spec.freqHz)
        , invQ (1.0 / spec.q)
        , a (std::pow (10.0, spec.gainDb / 40.0))
        , sqrtA (std::sqrt (a))
    {
    }

    // Works in units of the corner, so s = j at freqHz = f0. There the peak's s2 + 1 cancels and
    // the ratio becomes a * a, the full gain: 6 dB gives a = 1.4125 and a magnitude of about
    // 1.995. The shelves reach the same a * a at DC (low) or far above the corner (high).
    std::complex<double> operator() (double freqHz) const noexcept
    {
        using C = std::complex<double>;
        const C s (0.0, freqHz / f0);
        const C s2 = s * s;
        switch (kind)
        {
            case lowPass:
                return 1.0 / (s2 + s * invQ + 1.0);
            case highPass:
                return s2 / (s2 + s * invQ + 1.0);
            case peak:
                return (s2 + s * (a * invQ) + 1.0) / (s2 + s * (invQ / a) + 1.0);
            case lowShelf:
                return a * (s2 + s * (sqrtA * invQ) + a) / (a * s2 + s * (sqrtA * invQ) + 1.0);
            case highShelf:
                return a * (a * s2 + s * (sqrtA * invQ) + 1.0) / (s2 + s * (sqrtA * invQ) + a);
            default:
                return C (1.0, 0.0);
        }
    }
};

static_assert (detail::gridSize % 2 == 0, "grid points are taken in pairs");

/** z and z^2 of grid points i and i + 1 side by side, lane 0 holding point i. */
struct PointPair
{
    Double2 zr, zi, z2r, z2i;

    // Reads points i and i + 1, so i may be at most gridSize - 2; the loops here step through even
    // i.
    PointPair (const detail::Grid& grid, int i) noexcept
        : zr (Double2::load (&grid.zRe[(size_t)i]))
        , zi (Double2::load (&grid.zIm[(size_t)i]))
        , z2r (Double2::load (&grid.z2Re[(size_t)i]))
        , z2i (Double2::load (&grid.z2Im[(size_t)i]))
    {
    }
};

/** |N|^2 / |D|^2 of a section at two grid points. */
inline Double2 magnitudeSquared (const Coeffs& c, const PointPair& z) noexcept
{
    // The grid's z is e^(-jw), so numerator and denominator are plain polynomials in z. The
    // coefficients are real, which lets the real and imaginary parts be summed separately; b0 and
    // the leading 1 enter only the real parts.
    const Double2 b0 = Double2::broadcast (c.b0), b1 = Double2::broadcast (c.b1),
                  b2 = Double2::broadcast (c.b2);
    const Double2 a1 = Double2::broadcast (c.a1), a2 = Double2::broadcast (c.a2);
    const Double2 nr = b0 + b1 * z.zr + b2 * z.z2r;
    const Double2 ni = b1 * z.zi + b2 * z.z2i;
    const Double2 dr = Double2::broadcast (1.0) + a1 * z.zr + a2 * z.z2r;
    const Double2 di = a1 * z.zi + a2 * z.z2i;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

/** e = 20 log10((m + 0.001) / (t + 0.001)) at grid points i and i + 1, with ln (t + 0.001) from
    the grid. */
inline Double2 residualPair (const double* logTarget, int i, Double2 m) noexcept
{
    // The log of the ratio is taken as a difference because the target's log is already stored.
    // The floor keeps silence finite: m = 0 against a target of 1 gives about -60 dB instead of
    // minus infinity.
    return Double2::broadcast (dbPerNeper)
           * (log (m + Double2::broadcast (magFloor)) - Double2::load (&logTarget[i]));
}

/** The largest |e| over the grid of the magnitudes that magnitudeOf (PointPair) returns, each
    against logTarget; NaN propagates. */
template <typename MagnitudeOf>
double maxAbsErrorDb (const detail::Grid& grid, const double* logTarget, MagnitudeOf magnitudeOf) noexcept
{
    double worst = 0.0;
    bool nan = false;
    for (int i = 0; i < detail::gridSize; i += 2)
    {
        const Double2 e = residualPair (logTarget, i, magnitudeOf (PointPair (grid, i)));
        for (const double lane : {e.lane0(), e.lane1()})
        {
            // A NaN fails every comparison and would be passed over, letting a broken section look
            // perfect; the flag makes it reach the caller.
            const double magnitude = std::abs (lane);
            if (magnitude > worst)
                worst = magnitude;
            else if (std::isnan (magnitude))
                nan = true;
        }
    }
    return nan ? std::numeric_limits<double>::quiet_NaN() : worst;
}

// Rate, frequency and Q must be positive because the formulas divide by them; the gain may have
// either sign. A frequency above Nyquist is accepted, since the starting sections limit their own
// corner.
bool inputValid (const Spec& spec, double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 && std::isfinite (spec.freqHz) && spec.freqHz > 0.0
           && std::isfinite (spec.q) && spec.q > 0.0 && std::isfinite (spec.gainDb);
}

/** The fit matches magnitudes only, so an iteration may end on the negated numerator. Every
    prototype is positive at DC (and the high-pass towards Nyquist); a minimum-phase numerator has
    the sign of b0 at both ends of the band. The fitted section therefore keeps b0 >= 0: the same
    magnitude, and no polarity flip between neighbouring designs while a knob moves. */
Coeffs positiveGain (Coeffs c) noexcept
{
    if (c.b0 < 0.0)
    {
        c.b0 = -c.b0;
        c.b1 = -c.b1;
        c.b2 = -c.b2;
    }
    return c;
}

/** A fitted parameter vector as a minimum-phase section of positive gain. */
Coeffs fittedSection (const detail::Params& p) noexcept
{
    return positiveGain (makeMinimumPhase (detail::toCoeffs (p)));
}

/** One start: fit from c, make the result minimum-phase and keep it when it beats the best. */
void runStart (const detail::Grid& grid, const Coeffs& start, int iterations, Coeffs& best,
               double& bestError) noexcept
{
    // The error is measured on the converted section, the one that would be returned, and not on
    // the raw fit. If it is not finite, not stable or no better, best and bestError both stay as
    // they were, so the starts can be tried in turn with the same pair.
    detail::Params p = detail::toParams (start);
    detail::levenbergMarquardt (grid, p, iterations);
    const Coeffs c = fittedSection (p);
    const double e = detail::maxErrorDb (grid, c);
    if (std::isfinite (e) && c.isStable() && e < bestError)
    {
        best = c;
        bestError = e;
    }
}

} // namespace

std::complex<double> analogResponse (const Spec& spec, double freqHz) noexcept
{
    return Prototype (spec) (freqHz);
}

// Bilinear-transform formulas: the corner lands where asked, but the response above it is squeezed
// towards Nyquist, which is why this section serves only as a starting point or fallback. A zero
// rate or Q gives values that are not finite; design tests for that.
Coeffs cookbook (const Spec& spec, double sampleRate) noexcept
{
    const double w = 2.0 * pi * spec.freqHz / sampleRate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * spec.q);
    const double a = std::pow (10.0, spec.gainDb / 40.0);
    double b0, b1, b2, a0, a1, a2;
    switch (spec.kind)
    {
        case lowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha;
            break;
        case highPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha;
            break;
        case peak:
            b0 = 1.0 + alpha * a;
            b1 = -2.0 * cw;
            b2 = 1.0 - alpha * a;
            a0 = 1.0 + alpha / a;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha / a;
            break;
        case lowShelf:
        {
            const double k = 2.0 * std::sqrt (a) * alpha;
            b0 = a * ((a + 1.0) - (a - 1.0) * cw + k);
            b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
            b2 = a * ((a + 1.0) - (a - 1.0) * cw - k);
            a0 = (a + 1.0) + (a - 1.0) * cw + k;
            a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
            a2 = (a + 1.0) + (a - 1.0) * cw - k;
            break;
        }
        // Covers highShelf and also any kind not listed above, so the six coefficients are set on
        // every path.
        default:
        {
            const double k = 2.0 * std::sqrt (a) * alpha;
            b0 = a * ((a + 1.0) + (a - 1.0) * cw + k);
            b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
            b2 = a * ((a + 1.0) + (a - 1.0) * cw - k);
            a0 = (a + 1.0) - (a - 1.0) * cw + k;
            a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
            a2 = (a + 1.0) - (a - 1.0) * cw - k;
            break;
        }
    }
    // Scales the leading denominator coefficient to 1. A low-pass at a quarter of the rate with Q
    // 0.7071 has b = 0.5, 1, 0.5 and a = 1.7071, 0, 0.2929; after the division b0 is about 0.293
    // and a2 about 0.172, and the DC gain is 2 / 2 = 1.
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

Coeffs makeMinimumPhase (Coeffs c) noexcept
{
    // The zeros are found by dividing by b0, so a numerator with almost no b0 is returned
    // unchanged.
    if (std::abs (c.b0) < 1e-12)
        return c;
    using C = std::complex<double>;
    const double p = c.b1 / c.b0;
    const double q = c.b2 / c.b0;
    // The complex square root covers both real zeros and conjugate pairs.
    const C root = std::sqrt (C (p * p - 4.0 * q, 0.0));
    C q1 = (-p + root) / 2.0;
    C q2 = (-p - root) / 2.0;
    double b0 = c.b0;
    // |1 - q e^(-jw)| = |q| |1 - e^(-jw) / conj(q)| on the unit circle: reflecting a zero
    // scales the gain by |q|.
    for (C* zero : {&q1, &q2})
    {
        // Only zeros outside the unit circle move. Numerator 1, -2.5, 1 has zeros 2 and 0.5; the
        // first becomes 0.5 and b0 becomes 2, giving 2, -2, 0.5. At Nyquist both sum to 4.5, at DC
        // to -0.5 and 0.5: equal magnitude, but the sign can change.
        const double mag = std::abs (*zero);
        if (mag > 1.0)
        {
            *zero = 1.0 / std::conj (*zero);
            b0 *= mag;
        }
    }
    c.b0 = b0;
    // Conjugate zeros have equal magnitude and are reflected together, so sum and product stay
    // real and dropping the imaginary parts loses only rounding.
    c.b1 = -b0 * (q1 + q2).real();
    c.b2 = b0 * (q1 * q2).real();
    return c;
}

namespace detail
{

// Needs z and target filled in. It must run again whenever target changes, because the error
// measure and the fit read logTarget and not target.
void finishGrid (Grid& grid) noexcept
{
    for (int i = 0; i < gridSize; ++i)
    {
        const std::complex<double> z2 = grid.z[(size_t)i] * grid.z[(size_t)i];
        grid.zRe[(size_t)i] = grid.z[(size_t)i].real();
        grid.zIm[(size_t)i] = grid.z[(size_t)i].imag();
        grid.z2Re[(size_t)i] = z2.real();
        grid.z2Im[(size_t)i] = z2.imag();
    }
    for (int i = 0; i < gridSize; i += 2)
        log (Double2::load (&grid.target[(size_t)i]) + Double2::broadcast (magFloor))
            .store (&grid.logTarget[(size_t)i]);
}

// Lays out three overlapping groups of points: 64 spaced logarithmically from 20 Hz, 32 spaced
// linearly over the top of the band, and 24 around the corner. The frequencies are therefore not
// in ascending order, and some may coincide.
void buildGrid (Grid& grid, const Spec& spec, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double top = 0.499 * fs;
    const double logStep = (std::log (top) - ln20) / 63.0;
    for (int i = 0; i < 64; ++i)
        grid.freqHz[i] = std::exp (ln20 + i * logStep);
    // Linear spacing adds weight near Nyquist, where logarithmic points are few relative to the
    // warping there: at 48 kHz these run from 4800 to 23952 Hz in steps of about 618 Hz.
    for (int i = 64; i < 96; ++i)
        grid.freqHz[i] = 0.1 * fs + (i - 64) * 0.399 * fs / 31.0;
    // Half-width of the corner group in natural-log units, narrower for sharper filters: Q 1 gives
    // 1.2, a factor of 3.3 to each side, and Q 10 gives 0.2, a factor of 1.22.
    const double span = spec.q < 0.5 ? 1.2 : std::min (1.2, 2.0 / spec.q);
    for (int i = 96; i < 120; ++i)
    {
        const double f = spec.freqHz * std::exp ((2.0 * (i - 96) / 23.0 - 1.0) * span);
        grid.freqHz[i] = std::min (top, std::max (20.0, f));
    }

    const Prototype proto (spec);
    for (int i = 0; i < gridSize; ++i)
    {
        const double w = 2.0 * pi * grid.freqHz[i] / fs;
        // The digital point and the analogue target use the same frequency in Hz, unwarped, so the
        // fit pulls the section towards the true analogue magnitude.
        grid.z[i] = {std::cos (w), -std::sin (w)};
        grid.target[i] = std::abs (proto (grid.freqHz[i]));
    }
    finishGrid (grid);
}

// A section is stable when |a2| < 1 and |a1| < 1 + a2; the two atanh terms map that triangle onto
// the whole plane, so the fit can step freely. For a1 = -1.2, a2 = 0.5 the ratio is -0.8 and the
// parameters are -1.0986 and 0.5493. The clamps keep atanh finite, so poles very close to the unit
// circle do not survive the round trip exactly.
Params toParams (const Coeffs& c) noexcept
{
    const double a2 = std::clamp (c.a2, -0.999, 0.999);
    return {c.b0, c.b1, c.b2, std::atanh (std::clamp (c.a1 / (1.0 + a2), -0.999, 0.999)), std::atanh (a2)};
}

// Undoes toParams. For large parameters tanh rounds to exactly 1, putting the section on the
// stability limit, so the callers still test isStable.
Coeffs toCoeffs (const Params& p) noexcept
{
    const double a2 = std::tanh (p.theta2);
    return {p.b0, p.b1, p.b2, (1.0 + a2) * std::tanh (p.theta1), a2};
}

double maxErrorDb (const Grid& grid, const Coeffs& c) noexcept
{
    return maxAbsErrorDb (grid, grid.logTarget.data(),
                          [&c] (const PointPair& z) noexcept { return sqrt (magnitudeSquared (c, z)); });
}

namespace
{

// Passes bare pointers into the grid's own arrays, so the grid must outlive the view.
kernels::Grid viewOf (const Grid& grid) noexcept
{
    return {grid.zRe.data(), grid.zIm.data(), grid.z2Re.data(), grid.z2Im.data(), grid.logTarget.data()};
}

} // namespace

double evaluate (const Grid& grid, const Params& params, double* residuals, double (*jacobian)[5]) noexcept
{
    return kernels::evaluate<Double2x2> (viewOf (grid), params, residuals, jacobian);
}

void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations, InstructionSet isa) noexcept
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    // A request for AVX2 takes effect only if the processor has it; otherwise the call falls
    // through to the Double2x2 kernel.
    if (isa == InstructionSet::avx2 && processorHasAvx2())
    {
        kernels::levenbergMarquardtAvx2 (viewOf (grid), params, maxIterations);
        return;
    }
#endif
    (void)isa;
    kernels::levenbergMarquardt<Double2x2> (viewOf (grid), params, maxIterations);
}

void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations) noexcept
{
    levenbergMarquardt (grid, params, maxIterations, widestInstructionSet());
}

Coeffs matchedStart (const Spec& spec, double sampleRate) noexcept
{
    using C = std::complex<double>;
    const double fs = sampleRate;
    const double q = spec.q;
    const double a = std::pow (10.0, spec.gainDb / 40.0);
    const double sqrtA = std::sqrt (a);

    // Prototype denominator a s^2 + b s + c.
    double da = 1.0, db = 1.0 / q, dc = 1.0;
    // The low-pass and high-pass keep the values above; the other kinds take the denominator that
    // Prototype uses for them.
    switch (spec.kind)
    {
        case peak:
            db = 1.0 / (a * q);
            break;
        case lowShelf:
            da = a;
            db = sqrtA / q;
            break;
        case highShelf:
            db = sqrtA / q;
            dc = a;
            break;
        default:
            break;
    }
    const C root = std::sqrt (C (db * db - 4.0 * da * dc, 0.0));
    const C p1 = (-db + root) / (2.0 * da);
    const C p2 = (-db - root) / (2.0 * da);

    // Matched z: z = e^(p wc), the poles being in units of the prototype's corner.
    const double wc = 2.0 * pi * std::min (0.49 * fs, spec.freqHz) / fs;
    // The analogue poles lie in the left half-plane, so their exponentials fall inside the unit
    // circle and the start is stable. For a low-pass at 480 Hz, 48 kHz and Q 0.7071, wc is 0.0628
    // and a2 is exp (-1.414 * 0.0628), about 0.915.
    const C z1 = std::exp (p1 * wc);
    const C z2 = std::exp (p2 * wc);
    const double a1 = -(z1 + z2).real();
    const double a2 = (z1 * z2).real();

    // Numerator from the squared magnitude at DC, Nyquist and fm.
    const Prototype proto (spec);
    // The third matching point is normally the corner. Near Nyquist sin (wm) tends to 0 and is
    // divided by below, so a corner above 0.46 fs uses 0.3 fs instead.
    const double fm = spec.freqHz > 0.46 * fs ? 0.3 * fs : spec.freqHz;
    const double wm = 2.0 * pi * fm / fs;
    const double h0 = std::norm (proto (0.001));
    const double hn = std::norm (proto (0.5 * fs));
    const double hm = std::norm (proto (fm));
    const C em (std::cos (wm), -std::sin (wm));
    // The denominator is 1 + a1 + a2 at DC and 1 - a1 + a2 at Nyquist; multiplying the wanted
    // squared gain by its square leaves the squared numerator.
    const double d0 = h0 * (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double d1 = hn * (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double dm = hm * std::norm (1.0 + a1 * em + a2 * em * em);
    const double r0 = std::sqrt (std::max (0.0, d0));
    const double r1 = std::sqrt (std::max (0.0, d1));
    const double w = (r0 + r1) / 2.0;
    const double c = std::cos (wm / 2.0) * std::cos (wm / 2.0);
    const double s = std::sin (wm / 2.0) * std::sin (wm / 2.0);
    const double sinWm = std::sin (wm);
    // The roots r0 and r1 fix b0 + b2 = w and b1 = (r0 - r1) / 2. The squared numerator at fm then
    // yields -4 b0 b2, and adding w * w gives (b0 - b2)^2. A negative value has no real solution
    // and is taken as 0.
    const double qq = std::sqrt (std::max (0.0, w * w + (dm - c * d0 - s * d1) / (sinWm * sinWm)));
    return {(w + qq) / 2.0, (r0 - r1) / 2.0, (w - qq) / 2.0, a1, a2};
}

} // namespace detail

Result design (const Spec& spec, double sampleRate, const Coeffs* warmStart) noexcept
{
    const double fs = sampleRate;
    // A peak or shelf this flat is the identity. The test precedes the input check, so it holds
    // whatever the rate, frequency or Q.
    if ((spec.kind == peak || spec.kind == lowShelf || spec.kind == highShelf)
        && std::abs (spec.gainDb) < 0.005)
        return {Coeffs{}, true, 0.0};

    // Keeps the corner below Nyquist, where sin (w) and with it alpha are positive.
    Spec c0Spec = spec;
    c0Spec.freqHz = std::min (0.49 * fs, spec.freqHz);
    const Coeffs c0 = cookbook (c0Spec, fs);

    if (!inputValid (spec, fs))
    {
        // The cookbook section of rejected input can be NaN (rate 0, Q 0, infinite gain) or lie
        // on the unit circle (frequency 0): the identity then stands in.
        const bool usable = c0.isFinite() && c0.isStable();
        return {usable ? c0 : Coeffs{}, false, 0.0};
    }

    detail::Grid grid;
    detail::buildGrid (grid, spec, fs);
    double bestError = 1e30;
    Coeffs best = c0;

    // A usable neighbouring design gets half the iterations of the other starts and is accepted up
    // to 0.8 dB without trying them. Above that, its result still stands as the one to beat.
    if (warmStart != nullptr && warmStart->isFinite() && warmStart->isStable())
    {
        runStart (grid, *warmStart, 40, best, bestError);
        if (bestError <= 0.8)
            return {best, true, bestError};
    }

    runStart (grid, detail::matchedStart (spec, fs), 80, best, bestError);
    // Further starts cost a full fit each, so they run only while the best error exceeds 0.3 dB:
    // 0.2 dB stops here, 0.5 dB goes on.
    if (bestError > 0.3)
        runStart (grid, c0, 80, best, bestError);
    if (bestError > 0.3)
    {
        // The last start puts the corner at no more than a quarter of the rate, for instance 12
        // kHz for a 20 kHz filter at 48 kHz; the grid still holds the requested target.
        Spec c1Spec = spec;
        c1Spec.freqHz = std::min (0.25 * fs, spec.freqHz);
        runStart (grid, cookbook (c1Spec, fs), 80, best, bestError);
    }

    // Also reached when no start succeeded and bestError is still 1e30. The error returned is then
    // that of the cookbook section.
    if (!(bestError <= 1.5))
        return {c0, false, detail::maxErrorDb (grid, c0)};
    return {best, true, bestError};
}

double designCascade (const Spec* specs, int count, double sampleRate, const Coeffs* warmStarts,
                      Coeffs* out) noexcept
{
    if (count < 1)
        return 0.0;
    // Each section is written before any early return below, so out is complete even for a
    // rejected rate. A warm start is read before its own out entry is written.
    for (int i = 0; i < count; ++i)
        out[i] = design (specs[i], sampleRate, warmStarts != nullptr ? &warmStarts[i] : nullptr).coeffs;

    if (!(std::isfinite (sampleRate) && sampleRate > 0.0))
        return 0.0;

    using detail::gridSize;
    detail::Grid grid;
    // Only the frequencies and z values of this grid are used; its target belongs to the first
    // section alone, and its corner points surround that section's corner.
    detail::buildGrid (grid, specs[0], sampleRate);

    // Cascade target T and ln (T + 0.001), fixed for the whole refinement.
    double target[gridSize];
    double logTarget[gridSize];
    for (int i = 0; i < gridSize; ++i)
        target[i] = 1.0;
    for (int k = 0; k < count; ++k)
    {
        const Prototype proto (specs[k]);
        for (int i = 0; i < gridSize; ++i)
            target[i] *= std::abs (proto (grid.freqHz[i]));
    }
    for (int i = 0; i < gridSize; i += 2)
        log (Double2::load (&target[i]) + Double2::broadcast (magFloor)).store (&logTarget[i]);

    // Magnitude of the product of all sections except `skip` (-1: none) at two grid points.
    const auto productMagnitude = [&] (const PointPair& z, int skip) noexcept
    {
        // Reads out as it stands at the time of the call, so a trial section placed there is
        // measured at once. Squared magnitudes are multiplied and one root is taken at the end.
        Double2 p2 = Double2::broadcast (1.0);
        for (int k = 0; k < count; ++k)
            if (k != skip)
                p2 = p2 * magnitudeSquared (out[k], z);
        return sqrt (p2);
    };
    const auto cascadeError = [&]() noexcept
    {
        return maxAbsErrorDb (grid, logTarget,
                              [&] (const PointPair& z) noexcept { return productMagnitude (z, -1); });
    };

    double error = cascadeError();
    // With a single section there are no others to compensate for, so the separate design stands.
    if (count < 2)
        return error;

    for (int pass = 0; pass < 4 && error > 0.05; ++pass)
    {
        for (int section = 0; section < count; ++section)
        {
            detail::Grid local = grid;
            // min (1000, T / max (1e-9, P)); a NaN product gives 1000.
            const Double2 floor = Double2::broadcast (1e-9), ceiling = Double2::broadcast (1000.0);
            for (int i = 0; i < gridSize; i += 2)
            {
                // This section is asked for what the others leave: a target of 0.5 with 0.4 from
                // the others asks for 1.25. The limits matter in deep stop bands, where the others
                // may be close to 0.
                const Double2 others = productMagnitude (PointPair (grid, i), section);
                const Double2 ratio =
                    Double2::load (&target[i]) / select (lessThan (floor, others), others, floor);
                select (lessThan (ratio, ceiling), ratio, ceiling).store (&local.target[(size_t)i]);
            }
            detail::finishGrid (local);

            detail::Params p = detail::toParams (out[section]);
            detail::levenbergMarquardt (local, p, 30);
            const Coeffs candidate = fittedSection (p);
            if (!candidate.isStable())
                continue;
            // The candidate was fitted alone, so it is judged by the whole cascade's error and
            // taken back unless that falls. A NaN error fails the comparison as well, so the error
            // never rises from step to step.
            const Coeffs previous = out[section];
            out[section] = candidate;
            const double newError = cascadeError();
            if (newError < error)
                error = newError;
            else
                out[section] = previous;
        }
    }
    return error;
}

} // namespace dsp::fit
