#include "engine/dsp/ReducedCircuitCoefficients.h"

#include <cmath>
#include <numbers>

namespace dsp
{
void ReducedCircuitCoefficients::prepare (double fs, const ReducedCircuitSpec& s, bool antiAliasTables)
{
    spec = s;
    clip1.prepare (s.clip1Ceiling, s.clip1Knee, s.clip1Bias, antiAliasTables);
    clip2.prepare (s.clip2Ceiling, s.clip2Knee, s.clip2Bias, antiAliasTables);

    // The input transformer has no magnetic bias (t = 0, d = 1).
    if (s.inputTransformer)
        inTransformer.prepare (s.inputCornerHz, s.inputFluxScale, s.inputLinearFraction, 0.0, fs);
    if (s.outputTransformer)
        outTransformer.prepare (s.outputCornerHz, s.outputFluxScale, s.outputLinearFraction, s.outputBias,
                                fs);

    auto G = [fs] (double f)
    {
        const double gamma = std::numbers::pi * f / fs;
        return gamma / (1.0 + gamma);
    };
    gIn = G (s.inputCornerHz);
    gMid = G (s.midCornerHz);
    gOut = G (s.outputCornerHz);
    midGamma = std::numbers::pi * s.midCornerHz / fs;
    squareLawGamma = std::numbers::pi * s.squareLawStrength / fs;
    envelopeDecay = std::exp (-1.0 / (fs * s.envelopeRelease));
    for (size_t j = 0; j < branchG.size(); ++j)
        branchG[j] = G (branchCornersHz[j]);
}
} // namespace dsp
