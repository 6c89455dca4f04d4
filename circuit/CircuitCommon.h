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
    const double w = 6283.18530717958 / solver.sampleRate();
    const int n = (int)(seconds * solver.sampleRate());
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
