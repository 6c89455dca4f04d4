#pragma once

#include "circuit/CircuitSolver.h"

#include <algorithm>
#include <cmath>

/** Rate in Hz at which the preamp circuits find their operating points and are calibrated; the
    circuit stage steps them at the processing rate divided by the nearest whole number to
    rate / preampCircuitRate. */
inline constexpr double preampCircuitRate = 96000.0;

/**
    Runs a 1 kHz tone through a prepared solver and returns the output peak of its second half.

    At the solver's rate R, w = 2 pi 1000 / R and N = trunc (seconds R): for j = 0 ... N-1,
    writeInput (sin (w j)) sets the input voltages, the solver steps, and for j > N/2 the peak
    of |readOutput()| is kept. The solver is restarted from its operating point afterwards.
*/
template <typename WriteInput, typename ReadOutput>
double measureTonePeak (CircuitSolver& solver, double seconds, WriteInput&& writeInput,
                        ReadOutput&& readOutput)
{
    const double w = 6283.18530717958 / solver.rate;
    const int n = (int)(seconds * solver.rate);
    double peak = 0.0;

    for (int j = 0; j < n; ++j)
    {
        writeInput (std::sin (w * (double)j));
        solver.step();

        if (j > n / 2)
            peak = std::max (peak, std::abs (readOutput()));
    }

    solver.restartFromOperatingPoint();
    return peak;
}

/**
    measureTonePeak for a circuit with a balanced input: the tone drives the input pair inP, inN
    as +amplitude sin and -amplitude sin; the output is the balanced pair outP - outN.
*/
inline double measureBalancedTonePeak (CircuitSolver& solver, double seconds, int inP, int inN, int outP,
                                       int outN, double amplitude)
{
    return measureTonePeak (
        solver, seconds,
        [&] (double s)
        {
            solver.setInputVoltage (inP, amplitude * s);
            solver.setInputVoltage (inN, -amplitude * s);
        },
        [&] { return solver.nodeValue (outP) - solver.nodeValue (outN); });
}

/**
    Unity-gain calibration of a circuit with a balanced input and output and a drive control
    (setDrive with the 1e-4 rule, lastDrive): the gain elements set for drive 1, a 1 mV 1 kHz
    tone (0.5 mV per leg) for 0.25 s, and outScale so that drive 1 has unity gain. The circuit is
    restarted from its operating point, and the next setDrive() sets its gain elements again.
*/
template <typename Circuit>
void calibrateBalancedAtDriveOne (Circuit& circuit)
{
    circuit.outScale = 1.0;
    circuit.inScale = 1.0;
    circuit.lastDrive = 0.0;
    circuit.setDrive (1.0);

    const double peak = measureBalancedTonePeak (circuit.solver, 0.25, circuit.inP, circuit.inN, circuit.outP,
                                                 circuit.outN, 0.0005);

    circuit.outScale = 0.001 / peak;
    circuit.lastDrive = 0.0;
}

/** Restarts such a circuit at circuitRate from its operating point with the stage's input scale;
    the next setDrive() rewrites its gain elements. Audio thread; allocates nothing. */
template <typename Circuit>
void restoreBalancedCircuit (Circuit& circuit, double circuitRate) noexcept
{
    circuit.solver.restoreDc (circuitRate);
    circuit.inScale = Circuit::stageInScale;
    circuit.lastDrive = 0.0;
}

/**
    processSample() of a left and a right twin, with the same results, counters and state as
    calling it on each; their solvers step as a pair (CircuitSolver::stepPair). Audio thread;
    allocates nothing.
*/
template <typename Circuit>
void processSamplePair (Circuit& left, Circuit& right, double inLeft, double inRight, double& outLeft,
                        double& outRight) noexcept
{
    left.writeInput (inLeft);
    right.writeInput (inRight);
    CircuitSolver::stepPair (left.solver, right.solver);
    outLeft = left.scaledOutput();
    outRight = right.scaledOutput();
}
