#include "FilterFit.h"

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

/** |N|^2 / |D|^2 of a section at z = e^(-jw), z2 = z^2. */
inline double magnitudeSquared (const Coeffs& c, std::complex<double> z, std::complex<double> z2) noexcept
{
    const double nr = c.b0 + c.b1 * z.real() + c.b2 * z2.real();
    const double ni = c.b1 * z.imag() + c.b2 * z2.imag();
    const double dr = 1.0 + c.a1 * z.real() + c.a2 * z2.real();
    const double di = c.a1 * z.imag() + c.a2 * z2.imag();
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

bool inputValid (const Spec& spec, double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 && std::isfinite (spec.freqHz) && spec.freqHz > 0.0
           && std::isfinite (spec.q) && spec.q > 0.0 && std::isfinite (spec.gainDb);
}

/** One start: fit from c, make the result minimum-phase and keep it when it beats the best. */
void runStart (const detail::Grid& grid, const Coeffs& start, int iterations, Coeffs& best,
               double& bestError) noexcept
{
    detail::Params p = detail::toParams (start);
    detail::levenbergMarquardt (grid, p, iterations);
    const Coeffs c = makeMinimumPhase (detail::toCoeffs (p));
    const double e = detail::maxErrorDb (grid, c);
    if (std::isfinite (e) && c.isStable() && e < bestError)
    {
        best = c;
        bestError = e;
    }
}

/** Solves m x = rhs (5 x 5) by Gaussian elimination with partial pivoting; on equal pivot
    magnitudes the upper row wins. Returns false when a pivot is below 1e-300 in magnitude. */
bool solve5 (double (&m)[5][5], double (&rhs)[5], double (&x)[5]) noexcept
{
    for (int col = 0; col < 5; ++col)
    {
        int pivotRow = col;
        double pivotMag = std::abs (m[col][col]);
        for (int r = col + 1; r < 5; ++r)
        {
            const double mag = std::abs (m[r][col]);
            if (mag > pivotMag)
            {
                pivotMag = mag;
                pivotRow = r;
            }
        }
        if (!(pivotMag >= 1e-300))
            return false;
        if (pivotRow != col)
        {
            for (int k = 0; k < 5; ++k)
                std::swap (m[col][k], m[pivotRow][k]);
            std::swap (rhs[col], rhs[pivotRow]);
        }
        for (int r = col + 1; r < 5; ++r)
        {
            const double factor = m[r][col] / m[col][col];
            for (int k = col; k < 5; ++k)
                m[r][k] -= factor * m[col][k];
            rhs[r] -= factor * rhs[col];
        }
    }
    for (int row = 4; row >= 0; --row)
    {
        double sum = rhs[row];
        for (int k = row + 1; k < 5; ++k)
            sum -= m[row][k] * x[k];
        x[row] = sum / m[row][row];
    }
    return true;
}

} // namespace

std::complex<double> analogResponse (const Spec& spec, double freqHz) noexcept
{
    return Prototype (spec) (freqHz);
}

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
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

Coeffs makeMinimumPhase (Coeffs c) noexcept
{
    if (std::abs (c.b0) < 1e-12)
        return c;
    using C = std::complex<double>;
    const double p = c.b1 / c.b0;
    const double q = c.b2 / c.b0;
    const C root = std::sqrt (C (p * p - 4.0 * q, 0.0));
    C q1 = (-p + root) / 2.0;
    C q2 = (-p - root) / 2.0;
    double b0 = c.b0;
    // |1 - q e^(-jw)| = |q| |1 - e^(-jw) / conj(q)| on the unit circle: reflecting a zero
    // scales the gain by |q|.
    for (C* zero : {&q1, &q2})
    {
        const double mag = std::abs (*zero);
        if (mag > 1.0)
        {
            *zero = 1.0 / std::conj (*zero);
            b0 *= mag;
        }
    }
    c.b0 = b0;
    c.b1 = -b0 * (q1 + q2).real();
    c.b2 = b0 * (q1 * q2).real();
    return c;
}

namespace detail
{

void finishGrid (Grid& grid) noexcept
{
    for (int i = 0; i < gridSize; ++i)
    {
        grid.z2[i] = grid.z[i] * grid.z[i];
        grid.logTarget[i] = std::log (grid.target[i] + magFloor);
    }
}

void buildGrid (Grid& grid, const Spec& spec, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double top = 0.499 * fs;
    const double logStep = (std::log (top) - ln20) / 63.0;
    for (int i = 0; i < 64; ++i)
        grid.freqHz[i] = std::exp (ln20 + i * logStep);
    for (int i = 64; i < 96; ++i)
        grid.freqHz[i] = 0.1 * fs + (i - 64) * 0.399 * fs / 31.0;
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
        grid.z[i] = {std::cos (w), -std::sin (w)};
        grid.target[i] = std::abs (proto (grid.freqHz[i]));
    }
    finishGrid (grid);
}

Params toParams (const Coeffs& c) noexcept
{
    const double a2 = std::clamp (c.a2, -0.999, 0.999);
    return {c.b0, c.b1, c.b2, std::atanh (std::clamp (c.a1 / (1.0 + a2), -0.999, 0.999)), std::atanh (a2)};
}

Coeffs toCoeffs (const Params& p) noexcept
{
    const double a2 = std::tanh (p.theta2);
    return {p.b0, p.b1, p.b2, (1.0 + a2) * std::tanh (p.theta1), a2};
}

double maxErrorDb (const Grid& grid, const Coeffs& c) noexcept
{
    double worst = 0.0;
    bool nan = false;
    for (int i = 0; i < gridSize; ++i)
    {
        const double m = std::sqrt (magnitudeSquared (c, grid.z[i], grid.z2[i]));
        const double e = std::abs (dbPerNeper * (std::log (m + magFloor) - grid.logTarget[i]));
        if (e > worst)
            worst = e;
        else if (std::isnan (e))
            nan = true;
    }
    return nan ? std::numeric_limits<double>::quiet_NaN() : worst;
}

namespace
{

/** The denominator and chain-rule factors of a parameter vector, worked out once per evaluation. */
struct Denominator
{
    double k1, a1, a2;
    double dA1dTheta1; // (1 - k1^2)(1 + a2)
    double dA2dTheta2; // 1 - a2^2

    explicit Denominator (const Params& p) noexcept
    {
        k1 = std::tanh (p.theta1);
        a2 = std::tanh (p.theta2);
        a1 = (1.0 + a2) * k1;
        dA1dTheta1 = (1.0 - k1 * k1) * (1.0 + a2);
        dA2dTheta2 = 1.0 - a2 * a2;
    }
};

/** N and D at one grid point, their squared magnitudes and m = |N| / |D|. */
struct PointValues
{
    double nr, ni, dr, di, nn, invD, m;
};

inline PointValues pointValues (const Grid& grid, int i, const Params& p, const Denominator& d) noexcept
{
    const double zr = grid.z[i].real(), zi = grid.z[i].imag();
    const double z2r = grid.z2[i].real(), z2i = grid.z2[i].imag();
    PointValues v;
    v.nr = p.b0 + p.b1 * zr + p.b2 * z2r;
    v.ni = p.b1 * zi + p.b2 * z2i;
    v.dr = 1.0 + d.a1 * zr + d.a2 * z2r;
    v.di = d.a1 * zi + d.a2 * z2i;
    v.nn = v.nr * v.nr + v.ni * v.ni;
    v.invD = 1.0 / (v.dr * v.dr + v.di * v.di);
    v.m = std::sqrt (v.nn * v.invD);
    return v;
}

/** Residual e = 20 log10((m + 0.001) / (t + 0.001)), with ln (t + 0.001) from the grid. */
inline double residual (const Grid& grid, int i, double m) noexcept
{
    return dbPerNeper * (std::log (m + magFloor) - grid.logTarget[i]);
}

/** Jacobian row: K = 20/ln10 m/(m + 0.001); Re(x/N) = Re(x conj N)/|N|^2, likewise for D. */
inline void jacobianRow (const Grid& grid, int i, const Denominator& d, const PointValues& v,
                         double* row) noexcept
{
    const double zr = grid.z[i].real(), zi = grid.z[i].imag();
    const double z2r = grid.z2[i].real(), z2i = grid.z2[i].imag();
    const double k = dbPerNeper * v.m / (v.m + magFloor);
    const double invN = v.nn > 0.0 ? 1.0 / v.nn : 0.0;
    const double reZD = (zr * v.dr + zi * v.di) * v.invD;
    const double reZ2D = (z2r * v.dr + z2i * v.di) * v.invD;
    row[0] = k * (v.nr * invN);
    row[1] = k * ((zr * v.nr + zi * v.ni) * invN);
    row[2] = k * ((z2r * v.nr + z2i * v.ni) * invN);
    row[3] = -k * d.dA1dTheta1 * reZD;
    row[4] = -k * d.dA2dTheta2 * (d.k1 * reZD + reZ2D);
}

/** Fills the Jacobian alone (no logarithm): used after a step whose residuals are known. */
void jacobianOnly (const Grid& grid, const Params& params, double (*jacobian)[5]) noexcept
{
    const Denominator d (params);
    for (int i = 0; i < gridSize; ++i)
        jacobianRow (grid, i, d, pointValues (grid, i, params, d), jacobian[i]);
}

/** The cost of a trial, stopping early once the partial sum reaches `bound`: the remaining
    terms are not negative, so such a trial could not be accepted anyway and the value returned
    (at least `bound`) leads to the same decision as the full sum. */
double trialCost (const Grid& grid, const Params& params, double* residuals, double bound) noexcept
{
    // Magnitudes first, then the logarithms, the dearest part, which the early exit saves.
    const Denominator d (params);
    double m[gridSize];
    for (int i = 0; i < gridSize; ++i)
        m[i] = pointValues (grid, i, params, d).m;
    double cost = 0.0;
    for (int i = 0; i < gridSize; ++i)
    {
        const double e = residual (grid, i, m[i]);
        residuals[i] = e;
        cost += e * e;
        if (cost >= bound)
            return cost;
    }
    return cost;
}

} // namespace

double evaluate (const Grid& grid, const Params& params, double* residuals, double (*jacobian)[5]) noexcept
{
    const Denominator d (params);
    double cost = 0.0;
    for (int i = 0; i < gridSize; ++i)
    {
        const PointValues v = pointValues (grid, i, params, d);
        const double e = residual (grid, i, v.m);
        residuals[i] = e;
        cost += e * e;
        if (jacobian != nullptr)
            jacobianRow (grid, i, d, v, jacobian[i]);
    }
    return cost;
}

void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations) noexcept
{
    // Trials are evaluated for their residuals only (into the spare buffer); the Jacobian, which
    // needs no logarithm, is formed only for an accepted step.
    double residualsA[gridSize], residualsB[gridSize];
    double jac[gridSize][5];
    double* r = residualsA;
    double* rTrial = residualsB;

    double best = evaluate (grid, params, r, jac);
    double lambda = 0.001;

    for (int iteration = 0; iteration < maxIterations; ++iteration)
    {
        // A = J^T J and g = -J^T r in one pass over the points; every sum still runs over the
        // points in order.
        double sums[15] = {};
        double g[5] = {};
        for (int i = 0; i < gridSize; ++i)
        {
            const double* row = jac[i];
            int n = 0;
            for (int p = 0; p < 5; ++p)
            {
                for (int q = p; q < 5; ++q)
                    sums[n++] += row[p] * row[q];
                g[p] += row[p] * r[i];
            }
        }
        double a[5][5];
        for (int p = 0, n = 0; p < 5; ++p)
        {
            for (int q = p; q < 5; ++q, ++n)
                a[p][q] = a[q][p] = sums[n];
            g[p] = -g[p];
        }

        bool accepted = false;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            double m[5][5];
            double rhs[5];
            double step[5];
            for (int row = 0; row < 5; ++row)
            {
                for (int col = 0; col < 5; ++col)
                    m[row][col] = a[row][col];
                m[row][row] = a[row][row] + lambda * (a[row][row] + 1e-9);
                rhs[row] = g[row];
            }
            if (!solve5 (m, rhs, step))
            {
                lambda *= 10.0;
                continue;
            }

            Params trial;
            trial.b0 = params.b0 + step[0];
            trial.b1 = params.b1 + step[1];
            trial.b2 = params.b2 + step[2];
            trial.theta1 = std::clamp (params.theta1 + step[3], -6.0, 6.0);
            trial.theta2 = std::clamp (params.theta2 + step[4], -6.0, 6.0);
            const double cost = trialCost (grid, trial, rTrial, best);

            if (std::isfinite (cost) && cost < best)
            {
                params = trial;
                const double rho = (best - cost) / (best + 1e-30);
                lambda *= 0.3;
                if (rho < 1e-7)
                    return;
                std::swap (r, rTrial);
                jacobianOnly (grid, params, jac);
                lambda = std::max (lambda, 1e-9);
                best = cost;
                accepted = true;
                break;
            }
            lambda *= 5.0;
        }
        if (!accepted)
            return;
    }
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
    const C z1 = std::exp (p1 * wc);
    const C z2 = std::exp (p2 * wc);
    const double a1 = -(z1 + z2).real();
    const double a2 = (z1 * z2).real();

    // Numerator from the squared magnitude at DC, Nyquist and fm.
    const Prototype proto (spec);
    const double fm = spec.freqHz > 0.46 * fs ? 0.3 * fs : spec.freqHz;
    const double wm = 2.0 * pi * fm / fs;
    const double h0 = std::norm (proto (0.001));
    const double hn = std::norm (proto (0.5 * fs));
    const double hm = std::norm (proto (fm));
    const C em (std::cos (wm), -std::sin (wm));
    const double d0 = h0 * (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double d1 = hn * (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double dm = hm * std::norm (1.0 + a1 * em + a2 * em * em);
    const double r0 = std::sqrt (std::max (0.0, d0));
    const double r1 = std::sqrt (std::max (0.0, d1));
    const double w = (r0 + r1) / 2.0;
    const double c = std::cos (wm / 2.0) * std::cos (wm / 2.0);
    const double s = std::sin (wm / 2.0) * std::sin (wm / 2.0);
    const double sinWm = std::sin (wm);
    const double qq = std::sqrt (std::max (0.0, w * w + (dm - c * d0 - s * d1) / (sinWm * sinWm)));
    return {(w + qq) / 2.0, (r0 - r1) / 2.0, (w - qq) / 2.0, a1, a2};
}

} // namespace detail

Result design (const Spec& spec, double sampleRate, const Coeffs* warmStart) noexcept
{
    const double fs = sampleRate;
    if ((spec.kind == peak || spec.kind == lowShelf || spec.kind == highShelf)
        && std::abs (spec.gainDb) < 0.005)
        return {Coeffs{}, true, 0.0};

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

    if (warmStart != nullptr && warmStart->isFinite() && warmStart->isStable())
    {
        runStart (grid, *warmStart, 40, best, bestError);
        if (bestError <= 0.8)
            return {best, true, bestError};
    }

    runStart (grid, detail::matchedStart (spec, fs), 80, best, bestError);
    if (bestError > 0.3)
        runStart (grid, c0, 80, best, bestError);
    if (bestError > 0.3)
    {
        Spec c1Spec = spec;
        c1Spec.freqHz = std::min (0.25 * fs, spec.freqHz);
        runStart (grid, cookbook (c1Spec, fs), 80, best, bestError);
    }

    if (!(bestError <= 1.5))
        return {c0, false, detail::maxErrorDb (grid, c0)};
    return {best, true, bestError};
}

double designCascade (const Spec* specs, int count, double sampleRate, const Coeffs* warmStarts,
                      Coeffs* out) noexcept
{
    if (count < 1)
        return 0.0;
    for (int i = 0; i < count; ++i)
        out[i] = design (specs[i], sampleRate, warmStarts != nullptr ? &warmStarts[i] : nullptr).coeffs;

    if (!(std::isfinite (sampleRate) && sampleRate > 0.0))
        return 0.0;

    using detail::gridSize;
    detail::Grid grid;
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
    for (int i = 0; i < gridSize; ++i)
        logTarget[i] = std::log (target[i] + magFloor);

    // Magnitude of the product of all sections except `skip` (-1: none) at grid point i.
    const auto productMagnitude = [&] (int i, int skip) noexcept
    {
        double p2 = 1.0;
        for (int k = 0; k < count; ++k)
            if (k != skip)
                p2 *= magnitudeSquared (out[k], grid.z[i], grid.z2[i]);
        return std::sqrt (p2);
    };
    const auto cascadeError = [&]() noexcept
    {
        double worst = 0.0;
        bool nan = false;
        for (int i = 0; i < gridSize; ++i)
        {
            const double e =
                std::abs (dbPerNeper * (std::log (productMagnitude (i, -1) + magFloor) - logTarget[i]));
            if (e > worst)
                worst = e;
            else if (std::isnan (e))
                nan = true;
        }
        return nan ? std::numeric_limits<double>::quiet_NaN() : worst;
    };

    double error = cascadeError();
    if (count < 2)
        return error;

    for (int pass = 0; pass < 4 && error > 0.05; ++pass)
    {
        for (int section = 0; section < count; ++section)
        {
            detail::Grid local = grid;
            for (int i = 0; i < gridSize; ++i)
                local.target[i] =
                    std::min (1000.0, target[i] / std::max (1e-9, productMagnitude (i, section)));
            detail::finishGrid (local);

            detail::Params p = detail::toParams (out[section]);
            detail::levenbergMarquardt (local, p, 30);
            const Coeffs candidate = makeMinimumPhase (detail::toCoeffs (p));
            if (!candidate.isStable())
                continue;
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
