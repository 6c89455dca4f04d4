#pragma once

#include "engine/dsp/ReducedCircuitSpec.h"
#include "engine/dsp/ReducedClip.h"
#include "engine/dsp/ReducedTransformer.h"

#include <array>

namespace dsp
{
/**
    One reduced-circuit model prepared for one processing rate: its spec, both clipper tables,
    the transformer tables the spec enables and the one-pole coefficients. Built at preparation,
    read-only on the audio thread.

    One-pole coefficients are G(f) = gamma / (1 + gamma) with gamma = pi f / fs: the trapezoidal
    (bilinear, unwarped) one-pole whose high-pass output is y = x - l, l = s + G (x - s),
    s <- 2 l - s.
*/
struct ReducedCircuitCoefficients
{
    /** Corners of the ten output-equaliser branches, Hz. */
    static constexpr std::array<double, 10> branchCornersHz{0.3,    2.0,    15.0,    60.0,    250.0,
                                                            1000.0, 4000.0, 12000.0, 30000.0, 80000.0};

    /** Builds everything for rate sampleRate; anti-aliasing curves for the clippers when antiAliasTables. */
    void prepare (double sampleRate, const ReducedCircuitSpec& spec, bool antiAliasTables);

    ReducedCircuitSpec spec;
    ReducedClip clip1;
    ReducedClip clip2;
    ReducedTransformer inTransformer;  ///< prepared only when spec.inputTransformer
    ReducedTransformer outTransformer; ///< prepared only when spec.outputTransformer
    double gIn = 0.0;                  ///< G (inputCornerHz)
    double gMid = 0.0;                 ///< G (midCornerHz)
    double gOut = 0.0;                 ///< G (outputCornerHz)
    double midGamma = 0.0;             ///< pi midCornerHz / fs
    double squareLawGamma = 0.0;       ///< pi squareLawStrength / fs
    double envelopeDecay = 0.0;        ///< exp (-1 / (fs envelopeRelease))
    std::array<double, 10> branchG{};  ///< G of the ten branch corners
};
} // namespace dsp
