#pragma once

#include "FsfCircuit.h"

#include <type_traits>

/**
    Builds, prepares and calibrates the left and right circuit of one preamp type; returns true
    when both found their operating points, so that the type may run.

    A circuit whose operating-point search failed is never calibrated (a calibration simulates up
    to 1.8 s of audio, needlessly, for a circuit that is never used), and the right twin of a
    failed left circuit is not even built: it keeps whatever state it had. The right FSF circuit
    takes the left one's position calibration instead of measuring it again.

    Runs inside the processor's preparation, off the audio thread; allocates.
*/
template <typename Circuit>
bool prepareCircuitPair (Circuit& left, Circuit& right)
{
    constexpr bool isFsf = std::is_same_v<Circuit, FsfCircuit>;

    left.build();

    if (!left.prepare())
        return false;

    if constexpr (isFsf)
        left.calibratePositions();
    else
        left.calibrate();

    right.build();

    if (!right.prepare())
        return false;

    if constexpr (isFsf)
        right.copyCalibration (left);
    else
        right.calibrate();

    return true;
}
