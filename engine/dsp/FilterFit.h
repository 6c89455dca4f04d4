#pragma once

#include "engine/dsp/BiquadCoeffs.h"
#include "engine/dsp/ProcessorFeatures.h"

#include <array>
#include <complex>

/**
    Analogue-matched biquad design.

    Turns an analogue second-order prototype into a biquad whose magnitude follows the analogue
    magnitude up to the Nyquist frequency, where a bilinear (cookbook) design cramps. The five
    coefficients are fitted to the analogue magnitude on a fixed 120-point grid by
    Levenberg-Marquardt iteration in the dB domain, from several starting designs; the best
    stable, minimum-phase result wins. A fitted section keeps the prototype's polarity (b0 >= 0,
    positive at DC and at Nyquist), which the magnitude alone does not fix. Everything here is
    reentrant, allocates nothing and keeps its working data on the stack, so it may run on the
    audio thread.
*/
namespace dsp::fit
{

/** Prototype kinds of Spec::kind. */
enum Kind : int
{
    lowPass = 0,
    highPass = 1,
    peak = 2,
    lowShelf = 3,
    highShelf = 4
};

/** One analogue second-order prototype. With A = 10^(gainDb/40), Q = q and s = j f / freqHz:
    kind 0 low-pass 1 / (s^2 + s/Q + 1); 1 high-pass s^2 / (s^2 + s/Q + 1);
    2 peak (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1); 3 low shelf A (s^2 + s sqrt(A)/Q + A) /
    (A s^2 + s sqrt(A)/Q + 1); 4 high shelf A (A s^2 + s sqrt(A)/Q + 1) / (s^2 + s sqrt(A)/Q + A).
    Any other kind has the response 1. */
struct Spec
{
    int kind = peak;
    double freqHz = 1000.0;
    double q = 0.7071;
    double gainDb = 0.0;
};

/** One fitted biquad, b0, b1, b2, a1, a2 (a0 = 1). */
using Coeffs = dsp::BiquadCoeffs;

/** The outcome of one fit. */
struct Result
{
    /** The fitted section, or the cookbook fallback when `ok` is false. */
    Coeffs coeffs;
    /** True for a successful fit (stable, minimum-phase numerator, within 1.5 dB on the grid) or
        the identity shortcut; false for the cookbook fallback. */
    bool ok = false;
    /** Largest absolute dB error of `coeffs` over the grid; 0 for the identity shortcut and for
        rejected input. */
    double maxErrorDb = 0.0;
};

/** Returns the analogue response of the prototype at a frequency in Hz. */
std::complex<double> analogResponse (const Spec& spec, double freqHz) noexcept;

/** Returns the Audio EQ Cookbook biquad of the prototype's kind at exactly spec.freqHz (kind 0
    low-pass, 1 high-pass, 2 peaking, 3 low shelf, anything else high shelf; the shelves take
    spec.q as their Q), all coefficients divided by a0. The caller limits the frequency. */
Coeffs cookbook (const Spec& spec, double sampleRate) noexcept;

/**
    Fits one biquad to the prototype at the processing rate `sampleRate`.

    `warmStart` may be null; a stable warm start is tried first with 40 iterations and is
    returned at once when it reaches 0.8 dB. Otherwise the matched-z start, then the cookbook
    starts at min(0.49 fs, f) and min(0.25 fs, f) compete (80 iterations each). Rejected input
    (a rate, frequency or Q that is not finite and positive, or a gain that is not finite) and
    fits that miss 1.5 dB return the cookbook section at min(freqHz, 0.49 fs) with `ok` false;
    where that section is itself not finite or not stable (rejected input), the identity.
*/
Result design (const Spec& spec, double sampleRate, const Coeffs* warmStart) noexcept;

/**
    Fits `count` sections jointly to the product of `count` prototypes and writes them to
    out[0 .. count-1]. `warmStarts` is null or holds `count` entries. Each section is first
    designed alone; when the cascade then misses 0.05 dB, at most four passes refine one section
    at a time against the others. The caller checks every section for stability before use.

    Returns the final cascade error in dB over the grid of specs[0] (0 when count < 1).
*/
double designCascade (const Spec* specs, int count, double sampleRate, const Coeffs* warmStarts,
                      Coeffs* out) noexcept;

/** Returns the section with the same magnitude response and its numerator zeros reflected into
    the unit circle (unchanged when |b0| < 1e-12). */
Coeffs makeMinimumPhase (Coeffs c) noexcept;

namespace detail
{

constexpr int gridSize = 120;

/** The fitting grid. The first three arrays are the grid proper; the others are derived from
    `z` and `target` once per grid (see finishGrid) so that an evaluation needs no transcendental
    function besides one logarithm and one square root per point, and so that two neighbouring
    points load side by side into one register. */
struct Grid
{
    std::array<double, gridSize> freqHz{};
    /** e^(-j w), w = 2 pi f / fs, stored as cos w and -sin w. */
    std::array<std::complex<double>, gridSize> z{};
    /** Linear magnitude that the fit must reach at each point. */
    std::array<double, gridSize> target{};
    /** Real and imaginary parts of z and of z^2 = e^(-2 j w). */
    std::array<double, gridSize> zRe{}, zIm{}, z2Re{}, z2Im{};
    /** ln (target + 0.001). */
    std::array<double, gridSize> logTarget{};
};

/** The fitted parameters. The denominator is a2 = tanh(theta2), a1 = (1 + a2) tanh(theta1)
    (reflection-coefficient form), stable for every finite parameter vector. */
struct Params
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double theta1 = 0.0;
    double theta2 = 0.0;
};

/** Builds the 120-point grid for a prototype at fs: 64 log points from 20 Hz to 0.499 fs,
    32 linear points from 0.1 fs to 0.499 fs and 24 points around the prototype's frequency. */
void buildGrid (Grid& grid, const Spec& spec, double sampleRate) noexcept;

/** Recomputes the parts of z and z^2 from z and logTarget from target; call after changing
    `target`. */
void finishGrid (Grid& grid) noexcept;

/** Converts coefficients to parameters (a2 and a1/(1 + a2) clamped to [-0.999, 0.999]). */
Params toParams (const Coeffs& c) noexcept;

/** Converts parameters back to coefficients. */
Coeffs toCoeffs (const Params& p) noexcept;

/** Returns the largest |e| in dB of a section over the grid, e = 20 log10((m + 0.001) /
    (t + 0.001)); NaN propagates. */
double maxErrorDb (const Grid& grid, const Coeffs& c) noexcept;

/** Fills the 120 residuals (dB errors) and, when `jacobian` is not null, their derivatives with
    respect to b0, b1, b2, theta1, theta2; returns the sum of squared residuals, taken as four
    partial sums over the points i = k (mod 4) in order, added as (s0 + s1) + (s2 + s3). */
double evaluate (const Grid& grid, const Params& params, double* residuals, double (*jacobian)[5]) noexcept;

/** Improves the parameters in place by at most maxIterations Levenberg-Marquardt iterations, on
    the widest instruction set the processor has. */
void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations) noexcept;

/** levenbergMarquardt on the given instruction set (each gives bit-identical results), or on
    SSE2 where the processor or the build lacks it. */
void levenbergMarquardt (const Grid& grid, Params& params, int maxIterations, InstructionSet isa) noexcept;

/** The matched-z start: poles mapped by z = e^(p wc), numerator from the squared magnitude at
    DC, Nyquist and the prototype's frequency (0.3 fs above 0.46 fs). */
Coeffs matchedStart (const Spec& spec, double sampleRate) noexcept;

} // namespace detail

} // namespace dsp::fit
