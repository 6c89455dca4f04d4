#include "engine/dsp/ReducedCircuitModel.h"

#include "engine/dsp/PreampType.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
// Trapezoidal one-pole high-pass: l = s + G (x - s), s <- 2 l - s, y = x - l.
inline double highPass (double x, double G, double& s) noexcept
{
    const double l = s + G * (x - s);
    s = 2.0 * l - s;
    return x - l;
}
} // namespace

void ReducedChannelState::clear() noexcept
{
    clip1Adaa.reset();
    clip2Adaa.reset();
    inState = midState = outState = envelope = 0.0;
    branchState = {};
}

double ReducedChannelState::process (double x) noexcept
{
    const ReducedCircuitCoefficients& P = *coefficients;
    const ReducedCircuitSpec& spec = P.spec;

    const double y1 =
        spec.inputTransformer ? P.inTransformer.process (x, inState) : highPass (x, P.gIn, inState);

    const double y2 = clipAntiAlias ? clip1Adaa.process (y1, *P.clip1.curve) : P.clip1.process (y1);

    double y3;
    const double s = midState;
    if (spec.squareLawStrength > 0.0)
    {
        // Middle high-pass whose upper half-wave is compressed above the threshold once the
        // input envelope passes envelopeThreshold: solves (1 + gamma) h + K (h - theta)^2 = y2 - s.
        envelope = std::max (std::abs (x), envelope * P.envelopeDecay);
        const double onePlusGamma = 1.0 + P.midGamma;
        double h = (y2 - s) / onePlusGamma;
        const double theta = spec.squareLawThreshold;
        if (h > theta)
        {
            const double E = spec.envelopeThreshold;
            const double e = std::clamp ((envelope - E) / E, 0.0, 1.0);
            const double K = P.squareLawGamma * e * e * (3.0 - 2.0 * e);
            const double delta = (y2 - s) - onePlusGamma * theta;
            h = theta
                + 2.0 * delta / (onePlusGamma + std::sqrt (onePlusGamma * onePlusGamma + 4.0 * K * delta));
        }
        midState = 2.0 * (y2 - h) - s;
        y3 = h;
    }
    else
    {
        y3 = highPass (y2, P.gMid, midState);
    }

    const double y4 = clipAntiAlias ? clip2Adaa.process (y3, *P.clip2.curve) : P.clip2.process (y3);

    const double y5 =
        spec.outputTransformer ? P.outTransformer.process (y4, outState) : highPass (y4, P.gOut, outState);

    double y = 0.0;
    for (size_t j = 0; j < 10; ++j)
        y += spec.branchWeights[j] * highPass (y5, P.branchG[j], branchState[j]);
    return y;
}

//==================================================================================================
void ReducedCircuitModel::buildTables (double deviceRate)
{
    auto fresh = std::make_unique<ReducedTableBlock>();
    for (int k = 0; k < 4; ++k)
    {
        const double fs = deviceRate * (double)(1 << k);
        for (int m = 0; m < 4; ++m)
            fresh->sets[(size_t)k][(size_t)m].prepare (fs, ReducedCircuitSpec::forModel (m), k == 0);
    }

    for (auto& ch : channels)
    {
        ch.coefficients = nullptr;
        ch.clipAntiAlias = false;
        ch.clear();
    }
    tables = std::move (fresh);
    lastType = -1;
    lastFactor = 0;
    active = false;
}

int ReducedCircuitModel::modelIndexForType (int type) noexcept
{
    return reducedModelIndex (type);
}

int ReducedCircuitModel::rateSetForFactor (int factor) noexcept
{
    if (factor >= 8)
        return 3;
    if (factor >= 4)
        return 2;
    if (factor >= 2)
        return 1;
    return 0;
}

void ReducedCircuitModel::select (int type, int factor, bool antiAlias) noexcept
{
    const auto& model = tables->sets[(size_t)rateSetForFactor (factor)][(size_t)modelIndexForType (type)];
    const bool curves = model.clip1.curve != nullptr && model.clip2.curve != nullptr;
    for (auto& ch : channels)
    {
        ch.coefficients = &model;
        ch.clear();
        ch.clipAntiAlias = antiAlias && curves;
    }
    lastType = type;
    lastFactor = factor;
}

void ReducedCircuitModel::processFrame (float* const* samples, int numChannels, int n) noexcept
{
    const int used = std::min (numChannels, 2);
    for (int i = 0; i < n; ++i)
    {
        float gain = rampTarget;
        if (rampLeft > 0)
        {
            --rampLeft;
            if (rampLeft == 0)
                rampGain = rampTarget;
            else
                rampGain *= rampMultiplier;
            gain = rampGain;
        }
        for (int c = 0; c < used; ++c)
        {
            const double x = (double)samples[c][i] * (double)gain;
            samples[c][i] = (float)processSample (c, x);
        }
    }
}
} // namespace dsp
