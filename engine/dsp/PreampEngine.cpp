#include "PreampEngine.h"

#include "FilterFit.h"
#include "RailTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{
namespace
{
// ln cosh(a) = |a| + log1p(e^(-2|a|)) - ln 2, without overflow for large |a|.
inline double lncosh (double a) noexcept
{
    const double m = std::abs (a);
    return m + std::log1p (std::exp (-2.0 * m)) - std::numbers::ln2;
}

// One-pole low-pass l tracking u; returns the high-passed u - l (l updated first).
inline double onePoleHighPass (double u, double coef, double& l) noexcept
{
    l += coef * (u - l);
    return u - l;
}

// Rail limiter stage: y = x / (1 + (|x| / rail)^8)^(1/8), unity slope.
inline double railStage (AdaaStageState& s, double u, double rail, bool steady) noexcept
{
    return s.process (u, adaa::railLimit (u, rail), adaa::railLimitF (u, rail), 1.0, steady);
}

inline bool isFinite (double v) noexcept
{
    return std::isfinite (v);
}

// solveLeg for N arguments with the same b, the Newton iterations interleaved so that their
// exponentials and divisions overlap; each lane performs exactly the operations of solveLeg, so
// the results are identical.
template <size_t N>
inline void solveLegLanes (const double (&a)[N], double b, double (&E)[N]) noexcept
{
    double c[N];
    for (size_t l = 0; l < N; ++l)
    {
        if (a[l] < 0.0)
            c[l] = 0.0;
        else if (b > 1e-9)
            c[l] = std::min (std::log1p (a[l] / b), a[l]);
        else
            c[l] = a[l];
        c[l] = std::min (c[l], 20.0);
    }
    for (int i = 0; i < 6; ++i)
    {
        double e[N];
        for (size_t l = 0; l < N; ++l)
            e[l] = std::exp (c[l]);
        for (size_t l = 0; l < N; ++l)
            c[l] = std::min (c[l] - (c[l] + b * (e[l] - 1.0) - a[l]) / (1.0 + b * e[l]), 20.0);
    }
    for (size_t l = 0; l < N; ++l)
        E[l] = std::exp (c[l]);
}

// solveLoop for two independent loops with the same k, gain and legB, interleaved; identical
// results to two solveLoop calls.
inline void solveLoopPair (const double (&x)[2], double k, double gain, double legB, double& state0,
                           double& state1, double (&out)[2]) noexcept
{
    double e0 = state0, e1 = state1;
    for (int i = 0; i < 5; ++i)
    {
        const double args[2]{20.0 * (x[0] - k * e0), 20.0 * (x[1] - k * e1)};
        double L[2];
        solveLegLanes (args, legB, L);
        const double L0 = L[0], L1 = L[1];
        const double r0 = e0 - (L0 - 1.0) * gain / 20.0;
        const double r1 = e1 - (L1 - 1.0) * gain / 20.0;
        const double J0 = 1.0 + k * (L0 * gain / (legB * L0 + 1.0));
        const double J1 = 1.0 + k * (L1 * gain / (legB * L1 + 1.0));
        e0 = e0 - std::clamp (r0 / J0, -2.0, 2.0);
        e1 = e1 - std::clamp (r1 / J1, -2.0, 2.0);
    }
    state0 = out[0] = std::clamp (e0, -8.0, 8.0);
    state1 = out[1] = std::clamp (e1, -8.0, 8.0);
}
} // namespace

//==================================================================================================
double PreampEngine::solveLeg (double a, double b) noexcept
{
    double c;
    if (a < 0.0)
        c = 0.0;
    else if (b > 1e-9)
        c = std::min (std::log1p (a / b), a);
    else
        c = a;
    c = std::min (c, 20.0);

    for (int i = 0; i < 6; ++i)
    {
        const double E = std::exp (c);
        c = c - (c + b * (E - 1.0) - a) / (1.0 + b * E);
        c = std::min (c, 20.0);
    }
    return std::exp (c);
}

double PreampEngine::solveLoop (double x, double k, double gain, double legB, double, double& state) noexcept
{
    double e = state;
    for (int i = 0; i < 5; ++i)
    {
        const double L = solveLeg (20.0 * (x - k * e), legB);
        const double r = e - (L - 1.0) * gain / 20.0;
        const double J = 1.0 + k * (L * gain / (legB * L + 1.0));
        e = e - std::clamp (r / J, -2.0, 2.0);
    }
    e = std::clamp (e, -8.0, 8.0);
    state = e;
    return e;
}

//==================================================================================================
void PreampEngine::prepare (double processingRate)
{
    adaa::railTable();
    setProcessingRate (processingRate);
    reset();
    gains.clear();
}

void PreampEngine::prepare (double processingRate, int maximumBlockSamples)
{
    prepare (processingRate);
    gains.reserve ((size_t)std::max (maximumBlockSamples, 1));
    prepareCircuits();
}

void PreampEngine::reset() noexcept
{
    gainSmoothed = 1.0f;
    lastType = -1;
    lastHq = false;
}

void PreampEngine::process (float* const* channels, int numChannels, int n) noexcept
{
    if (bypass)
        return;

    // Per-sample gains: a 40 ms one-pole towards the pad-plus-gain target.
    if ((int)gains.size() < n)
        gains.resize ((size_t)n);
    const float target = (float)std::pow (10.0, (double)gainDb * 0.05);
    float smoothed = gainSmoothed;
    for (int i = 0; i < n; ++i)
    {
        smoothed = smoothed + (target - smoothed) * gainCoef;
        gains[(size_t)i] = smoothed;
    }
    gainSmoothed = smoothed;

    if (hq != lastHq || type != lastType)
    {
        lastHq = hq;
        lastType = type;
        runStaticChangeActions();
        if (hasCircuit (type))
            prepareCircuitGrade (type);
    }

    const bool stereo = numChannels >= 2;
    if (hq && circuitRuns (type))
    {
        if (stereo)
            processCircuitStereo (channels[0], channels[1], gains.data(), n);
        else
            processCircuitChannel (0, channels[0], gains.data(), n);
        return;
    }
    if (stereo)
        processStaticStereo (channels[0], channels[1], gains.data(), n, hq);
    else
        processStaticChannel (0, channels[0], gains.data(), n, hq);
}

void PreampEngine::setProcessingRate (double newRate) noexcept
{
    rate = newRate;
    gainCoef = 1.0f - (float)std::exp (-1.0 / (0.04 * newRate));
    nTypeCouplingCoef = 1.0 - std::exp (-3.0 * std::numbers::pi / newRate);
    lastType = -1;
}

void PreampEngine::runStaticChangeActions() noexcept
{
    prevGain = {-1.0, -1.0};
    for (auto& ch : britStages)
        for (auto& s : ch)
            s.primed = false;
    for (auto& ch : nTypeStages)
        for (auto& s : ch)
            s.primed = false;
    for (auto& ch : fsfStages)
        for (auto& s : ch)
            s.primed = false;
    for (auto& ch : aTypeStages)
        for (auto& s : ch)
            s.primed = false;

    // Cookbook sections with Q = 0.7071 (alpha = sin w / 1.4142, Butterworth).
    auto designLimitPair = [this] (double lowHz, double highHz)
    {
        const double top = std::min (0.49 * rate, highHz);
        const auto highPass = fit::cookbook ({fit::highPass, lowHz, limitPairQ, 0.0}, rate);
        const auto lowPass = fit::cookbook ({fit::lowPass, top, limitPairQ, 0.0}, rate);
        for (size_t c = 0; c < 2; ++c)
        {
            limitHighPass[c].setCoeffs (highPass);
            limitLowPass[c].setCoeffs (lowPass);
        }
    };

    switch (type)
    {
        case typeBrit:
        {
            constexpr double corners[3]{0.72, 0.36, 0.16};
            for (int i = 0; i < 3; ++i)
                britDcCoef[(size_t)i] = 1.0 - std::exp (-2.0 * std::numbers::pi * corners[i] / rate);
            britDcState = {};
            break;
        }
        case typeNType:
            nTypeLoop = {};
            nTypeCoupling = {};
            break;
        case typeAType:
            break;
        case typeFsf:
            designLimitPair (15.0, 24000.0);
            break;
        default:
            designLimitPair (22.0, 22000.0);
            break;
    }

    if (hasCircuit (type))
        subRate = std::max (1, (int)std::lround (rate / preampCircuitRate));
}

//==================================================================================================
bool PreampEngine::steadyGain (int c, float g) noexcept
{
    const double gd = (double)g;
    const bool steady = std::abs (gd - prevGain[(size_t)c]) <= 1e-6 * gd;
    prevGain[(size_t)c] = gd;
    return steady;
}

namespace
{
// Brit gain split: min (g, 1) attenuates the input; R = A^0.7 (at most 20) drives the legs harder
// (beta = 20/R - 1 falls from 19 towards 0); A/R follows the first rail.
struct BritGain
{
    explicit BritGain (float g) noexcept
        : A (std::max (1.0f, g))
        , gIn (std::min (g, 1.0f))
        , R (std::min (20.0, std::pow ((double)A, 0.7)))
        , beta (20.0 / R - 1.0)
    {
    }
    float A, gIn;
    double R, beta;
};
} // namespace

double PreampEngine::britAfterLegs (int c, double u1, double Lp, double Lm, double gainAfter, double beta,
                                    bool steady, bool dcBlockers) noexcept
{
    auto& st = britStages[(size_t)c];

    // Leg pair: two junction legs in push-pull, the positive one 0.15 % stronger.
    const double y1 = 0.5 * (1.0015 * Lp - Lm - 0.0015);
    const double Y1 =
        0.5 * (1.0015 * (Lp + 0.5 * beta * Lp * Lp) + (Lm + 0.5 * beta * Lm * Lm) - 0.0015 * u1);
    const double D1 = 1.00075 / (1.0 + beta);
    double y = st[0].process (u1, y1, Y1, D1, steady);

    y = railStage (st[1], y, 1.2, steady);
    auto& dc = britDcState[(size_t)c];
    if (dcBlockers)
        y = onePoleHighPass (y, britDcCoef[0], dc[0]);

    y = railStage (st[2], gainAfter * y, 1.2, steady);
    if (dcBlockers)
    {
        y = onePoleHighPass (y, britDcCoef[1], dc[1]);
        y = onePoleHighPass (y, britDcCoef[2], dc[2]);
    }
    return y;
}

double PreampEngine::processBrit (int c, double x, float g, bool dcBlockers) noexcept
{
    const bool steady = steadyGain (c, g);
    const BritGain bg (g);
    const double u1 = 20.0 * (double)bg.gIn * x;
    const double args[2]{u1, -u1};
    double L[2];
    solveLegLanes (args, bg.beta, L);
    return britAfterLegs (c, u1, L[0], L[1], (double)bg.A / bg.R, bg.beta, steady, dcBlockers);
}

void PreampEngine::processBritPair (double x0, double x1, float g, bool dcBlockers, double (&y)[2]) noexcept
{
    const bool steady0 = steadyGain (0, g);
    const bool steady1 = steadyGain (1, g);
    const BritGain bg (g);
    const double u0 = 20.0 * (double)bg.gIn * x0;
    const double u1 = 20.0 * (double)bg.gIn * x1;
    const double args[4]{u0, -u0, u1, -u1};
    double L[4];
    solveLegLanes (args, bg.beta, L);
    const double gainAfter = (double)bg.A / bg.R;
    y[0] = britAfterLegs (0, u0, L[0], L[1], gainAfter, bg.beta, steady0, dcBlockers);
    y[1] = britAfterLegs (1, u1, L[2], L[3], gainAfter, bg.beta, steady1, dcBlockers);
}

double PreampEngine::processNType (int c, double x, float g) noexcept
{
    const bool steady = steadyGain (c, g);
    auto& st = nTypeStages[(size_t)c];
    auto& loop = nTypeLoop[(size_t)c];
    auto& coupling = nTypeCoupling[(size_t)c];

    // Loop 1's small-signal gain 200 / (1 + 200 kappa) equals A up to 180.
    const float A = std::max (1.0f, g);
    const float gIn = std::min (g, 1.0f);
    const double kappa = A <= 180.0f ? 1.0 / (double)A - 0.005 : 0.0005555555555555557;

    const double u1 = (double)gIn * x;
    const double s1 = std::sqrt (1.0 + u1 * u1 * 0.25);
    double y = st[0].process (u1, u1 / s1, 4.0 * s1, 1.0, steady);

    y = solveLoop (y, kappa, 300.0, 0.5, 0.0, loop[0]);
    y = railStage (st[1], y, y >= 0.0 ? 1.5 : 1.1, steady);
    y = onePoleHighPass (y, nTypeCouplingCoef, coupling[0]);

    y = solveLoop (y, 0.95, 60.0, 2.0, 0.0, loop[1]);
    y = railStage (st[2], y, y >= 0.0 ? 1.6 : 1.3, steady);
    y = onePoleHighPass (y, nTypeCouplingCoef, coupling[1]);

    const double q = y / 2.5;
    const double s2 = std::sqrt (1.0 + q * q);
    return st[3].process (y, y / s2, 6.25 * s2, 1.0, steady);
}

void PreampEngine::processNTypePair (double x0, double x1, float g, double (&y)[2]) noexcept
{
    const bool steady[2]{steadyGain (0, g), steadyGain (1, g)};
    const float A = std::max (1.0f, g);
    const float gIn = std::min (g, 1.0f);
    const double kappa = A <= 180.0f ? 1.0 / (double)A - 0.005 : 0.0005555555555555557;
    const double x[2]{x0, x1};

    double v[2];
    for (size_t c = 0; c < 2; ++c)
    {
        const double u1 = (double)gIn * x[c];
        const double s1 = std::sqrt (1.0 + u1 * u1 * 0.25);
        v[c] = nTypeStages[c][0].process (u1, u1 / s1, 4.0 * s1, 1.0, steady[c]);
    }

    double w[2];
    solveLoopPair (v, kappa, 300.0, 0.5, nTypeLoop[0][0], nTypeLoop[1][0], w);
    for (size_t c = 0; c < 2; ++c)
    {
        const double r = railStage (nTypeStages[c][1], w[c], w[c] >= 0.0 ? 1.5 : 1.1, steady[c]);
        v[c] = onePoleHighPass (r, nTypeCouplingCoef, nTypeCoupling[c][0]);
    }

    solveLoopPair (v, 0.95, 60.0, 2.0, nTypeLoop[0][1], nTypeLoop[1][1], w);
    for (size_t c = 0; c < 2; ++c)
    {
        const double r = railStage (nTypeStages[c][2], w[c], w[c] >= 0.0 ? 1.6 : 1.3, steady[c]);
        const double u = onePoleHighPass (r, nTypeCouplingCoef, nTypeCoupling[c][1]);
        const double q = u / 2.5;
        const double s2 = std::sqrt (1.0 + q * q);
        y[c] = nTypeStages[c][3].process (u, u / s2, 6.25 * s2, 1.0, steady[c]);
    }
}

double PreampEngine::processFsf (int c, double x, float g, bool bandLimit) noexcept
{
    const bool steady = steadyGain (c, g);
    auto& st = fsfStages[(size_t)c];

    // First shaper: two tanh blended to unity slope (0.62 * 1.15 + 0.38 * 2.2 = 1.549), plus a
    // square term for even harmonics.
    const double u = (double)g * x;
    const double y1 = (0.62 * std::tanh (1.15 * u) + 0.38 * std::tanh (2.2 * u)) / 1.549 + 0.06 * u * u;
    const double Y1 =
        (0.62 * lncosh (1.15 * u) / 1.15 + 0.38 * lncosh (2.2 * u) / 2.2) / 1.549 + 0.02 * u * u * u;
    const double v = st[0].process (u, y1, Y1, 1.0, steady);

    const double y2 = std::tanh (1.35 * v) / 1.35 + 0.08 * v * std::abs (v);
    const double Y2 = lncosh (1.35 * v) / (1.35 * 1.35) + (0.08 / 3.0) * v * v * std::abs (v);
    double y = st[1].process (v, y2, Y2, 1.0, steady);

    if (bandLimit)
    {
        y = (double)(float)y;
        y = (double)(float)limitHighPass[(size_t)c].process (y);
        y = limitLowPass[(size_t)c].process (y);
    }
    return y;
}

double PreampEngine::processAType (int c, double x, float g) noexcept
{
    const bool steady = steadyGain (c, g);
    const double u = (double)g * x;
    const double y = std::tanh (1.4 * u) / 1.4 + 0.03 * u * std::abs (u);
    const double Y = lncosh (1.4 * u) / (1.4 * 1.4) + 0.01 * u * u * std::abs (u);
    return aTypeStages[(size_t)c][0].process (u, y, Y, 1.0, steady);
}

double PreampEngine::processOff (int c, float x, float g, bool bandLimit) noexcept
{
    const float xg = x * g;
    if (!bandLimit)
        return (double)xg;
    const float hp = (float)limitHighPass[(size_t)c].process ((double)xg);
    return (double)(float)limitLowPass[(size_t)c].process ((double)hp);
}

//==================================================================================================
void PreampEngine::clearChannel (int c, int forType) noexcept
{
    const auto ch = (size_t)c;
    prevGain[ch] = -1.0;
    switch (forType)
    {
        case typeOff:
            break;
        case typeNType:
            for (auto& s : nTypeStages[ch])
                s.reset();
            nTypeLoop[ch] = {};
            nTypeCoupling[ch] = {};
            return;
        case typeFsf:
            for (auto& s : fsfStages[ch])
                s.reset();
            break;
        case typeAType:
            aTypeStages[ch][0].reset();
            return;
        default:
            for (auto& s : britStages[ch])
                s.reset();
            britDcState[ch] = {};
            return;
    }
    limitHighPass[ch].reset();
    limitLowPass[ch].reset();
}

float PreampEngine::processStaticSample (int c, float x, float g, bool circuitFallback) noexcept
{
    if (type == typeOff && !circuitFallback)
        return x * g; // a plain product; it has no state to protect

    if (!isFinite ((double)x * (double)g))
    {
        clearChannel (c, type);
        return 0.0f;
    }

    double y;
    switch (type)
    {
        case typeOff:
            y = processOff (c, x, g, true);
            break;
        case typeNType:
            y = processNType (c, (double)x, g);
            break;
        case typeFsf:
            y = processFsf (c, (double)x, g, circuitFallback);
            break;
        case typeAType:
            y = processAType (c, (double)x, g);
            break;
        case typeBrit:
            y = processBrit (c, (double)x, g, circuitFallback);
            break;
        default:
            y = processBrit (c, (double)x, g, false);
            break;
    }

    // A result that overflows single precision, or any state it has poisoned, must not stay:
    // clear the chain's channel and continue.
    const auto out = (float)y;
    if (!isFinite ((double)out))
    {
        clearChannel (c, type);
        return 0.0f;
    }
    return out;
}

void PreampEngine::processStaticChannel (int c, float* samples, const float* sampleGains, int n,
                                         bool circuitFallback) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = processStaticSample (c, samples[i], sampleGains[i], circuitFallback);
}
void PreampEngine::processStaticStereo (float* left, float* right, const float* sampleGains, int n,
                                        bool circuitFallback) noexcept
{
    const bool nType = type == typeNType;
    const bool brit = type == typeBrit || type < typeOff || type > typeAType;
    if (!nType && !brit)
    {
        processStaticChannel (0, left, sampleGains, n, circuitFallback);
        processStaticChannel (1, right, sampleGains, n, circuitFallback);
        return;
    }
    const bool dcBlockers = type == typeBrit && circuitFallback;

    for (int i = 0; i < n; ++i)
    {
        const float g = sampleGains[i];
        if (!isFinite ((double)left[i] * (double)g) || !isFinite ((double)right[i] * (double)g))
        {
            left[i] = processStaticSample (0, left[i], g, circuitFallback);
            right[i] = processStaticSample (1, right[i], g, circuitFallback);
            continue;
        }
        double y[2];
        if (nType)
            processNTypePair ((double)left[i], (double)right[i], g, y);
        else
            processBritPair ((double)left[i], (double)right[i], g, dcBlockers, y);
        float* out[2]{left + i, right + i};
        for (int c = 0; c < 2; ++c)
        {
            const auto v = (float)y[c];
            if (isFinite ((double)v))
            {
                *out[c] = v;
            }
            else
            {
                clearChannel (c, type);
                *out[c] = 0.0f;
            }
        }
    }
}
} // namespace dsp
