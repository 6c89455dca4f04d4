#pragma once

#include <array>

namespace dsp
{

/** The control values of one equaliser band, as the parameter mapping reads them. Each band uses
    the fields that apply to it: the cuts frequency, Q and slope; the low band frequency, gain and
    type; the mid bells frequency, gain, Q and type; the high band frequency, gain and type. */
struct EqBandSettings
{
    double freqHz = 1000.0;
    double gainDb = 0.0;
    double q = 0.7071;
    /** Cut slope index s: s + 1 second-order sections (limited to 1..4). */
    int slope = 0;
    /** Shelf or bell type index, in the order of the band's type choices. */
    int type = 0;
    /** 0 Stereo, 1 Mid, 2 Side. */
    int mode = 0;
    bool bypass = false;
};

/** The control values of all six bands, in the equaliser's storage order (low cut, high cut, low
    band, mid 1, mid 2, high band). A plain value: the processor fills one per block and hands it
    to AnalogEQ::applySettings. */
struct EqSettings
{
    std::array<EqBandSettings, 6> bands{};
};

} // namespace dsp
