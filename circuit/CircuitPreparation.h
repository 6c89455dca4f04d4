#pragma once

#include "circuit/FsfCircuit.h"

/** Calibrates one prepared circuit on its own: calibrate(); the FSF measures its positions. */
template <typename Circuit>
void calibrateCircuit (Circuit& circuit)
{
    circuit.calibrate();
}

inline void calibrateCircuit (FsfCircuit& circuit)
{
    circuit.calibratePositions();
}

/** Calibrates the right twin of a calibrated left circuit: calibrate(); the FSF twin takes the
    left one's position calibration without measuring. */
template <typename Circuit>
void calibrateTwin (Circuit& right, const Circuit&)
{
    calibrateCircuit (right);
}

inline void calibrateTwin (FsfCircuit& right, const FsfCircuit& left)
{
    right.copyCalibration (left);
}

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
    left.build();

    if (!left.prepare())
        return false;

    calibrateCircuit (left);

    right.build();

    if (!right.prepare())
        return false;

    calibrateTwin (right, left);

    return true;
}
