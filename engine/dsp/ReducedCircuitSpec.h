#pragma once

#include <array>

namespace dsp
{
/**
    One preamp type of the reduced circuit model: input transformer (or one-pole high-pass), first
    clipper, middle high-pass with an optional square-law compression of one half-wave, second
    clipper, output transformer (or one-pole high-pass) and an output equaliser of ten weighted
    one-pole high-pass branches. Frequencies in Hz, times in seconds.
*/
struct ReducedCircuitSpec
{
    double inputCornerHz = 6.0;             ///< corner of the input transformer or input high-pass
    double inputFluxScale = 0.008;          ///< input transformer: integrated-signal scale of saturation, s
    double inputLinearFraction = 0.05;      ///< input transformer: share of the unsaturating linear path
    double midCornerHz = 2.0;               ///< corner of the middle high-pass
    double squareLawStrength = 0.0;         ///< middle stage: strength of the square-law term; 0 disables it
    double squareLawThreshold = 1.0;        ///< middle stage: level above which the square-law term acts
    double envelopeThreshold = 1.5;         ///< envelope level where the square law starts; full at twice it
    double envelopeRelease = 0.02;          ///< release time constant of the input envelope, s
    double clip1Ceiling = 1.6;              ///< first clipper: output ceiling a
    double clip1Knee = 4.0;                 ///< first clipper: knee exponent p
    double clip1Bias = 0.0;                 ///< first clipper: input bias as a fraction of a
    double clip2Ceiling = 1.4;              ///< second clipper: ceiling
    double clip2Knee = 4.0;                 ///< second clipper: knee exponent
    double clip2Bias = 0.0;                 ///< second clipper: bias
    double outputCornerHz = 1.0;            ///< corner of the output transformer or output high-pass
    double outputFluxScale = 0.08;          ///< output transformer: saturation scale, s
    double outputLinearFraction = 0.1;      ///< output transformer: linear share
    double outputBias = 0.0;                ///< output transformer: magnetic bias (asymmetry)
    bool inputTransformer = true;           ///< input stage is a transformer (else a one-pole high-pass)
    bool outputTransformer = true;          ///< output stage is a transformer (else a one-pole high-pass)
    std::array<double, 10> branchWeights{}; ///< weights of the ten output branches

    /** The spec of model m: 0 Brit, 1 N-Type, 2 FSF, 3 A-Type (the preamp type minus 1). */
    static ReducedCircuitSpec forModel (int m) noexcept;
};

namespace reduced_data
{
/** Number of fitted values per model row. */
inline constexpr int rowSize = 26;

/**
    The fitted model table, rows Brit, N-Type, FSF, A-Type. Per row: input corner, ln input flux
    scale, mid corner, clip 1 ceiling / knee / bias, clip 2 ceiling / knee / bias, output corner,
    ln output flux scale, output bias, ln square-law strength, square-law threshold, envelope
    threshold, ln envelope release, then the ten branch weights.
*/
extern const std::array<std::array<double, rowSize>, 4> models;
} // namespace reduced_data
} // namespace dsp
