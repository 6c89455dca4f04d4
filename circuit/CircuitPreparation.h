#pragma once

// The preparation of the preamp circuits with the code generated for them: part of the library of
// the generated code (corvane_circuit_kernels), which links the solver and circuits' library; no
// source of that library includes this header, so the dependency runs one way.

#include "circuit/kernels/CircuitKernels.h"

/**
    Finds the circuit's operating point (Circuit::prepare) and gives its solver the straight-line
    solves, residual and stamps generated for its structure, where they are exactly its own
    (attachCircuitKernel); returns whether the operating point was found. Off the audio thread;
    allocates.
*/
template <typename Circuit>
bool prepareWithKernels (Circuit& circuit)
{
    const bool found = circuit.prepare();
    attachCircuitKernel (circuit.solver);
    return found;
}

/**
    Builds and prepares one circuit (prepareWithKernels) and, when it found its operating point,
    calibrates it; returns whether it found one. Off the audio thread; allocates.
*/
template <typename Circuit>
bool prepareCircuit (Circuit& circuit)
{
    circuit.build();

    if (!prepareWithKernels (circuit))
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

    if (!prepareWithKernels (right))
        return false;

    right.calibrateFrom (left);

    return true;
}
