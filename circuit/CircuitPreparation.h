#pragma once

/**
    Builds and prepares one circuit and, when it found its operating point, calibrates it;
    returns whether it found one. Off the audio thread; allocates.
*/
template <typename Circuit>
bool prepareCircuit (Circuit& circuit)
{
    circuit.build();

    if (!circuit.prepare())
        return false;

    circuit.calibrate();
    return true;
}

/**
    Builds, prepares and calibrates the left and right circuit of one preamp type; returns true
    when both found their operating points, so that the type may run.

    A circuit whose operating-point search failed is never calibrated (a calibration simulates up
    to 1.8 s of audio, needlessly, for a circuit that is never used), and the right twin of a
    failed left circuit is not even built: it keeps whatever state it had. The right circuit is
    calibrated from the left one (calibrateFrom), which for the FSF takes the left one's position
    calibration instead of measuring it again.

    Runs inside the processor's preparation, off the audio thread; allocates.
*/
template <typename Circuit>
bool prepareCircuitPair (Circuit& left, Circuit& right)
{
    if (!prepareCircuit (left))
        return false;

    right.build();

    if (!right.prepare())
        return false;

    right.calibrateFrom (left);

    return true;
}
