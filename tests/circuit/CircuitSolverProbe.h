#pragma once

#include "circuit/CircuitSolver.h"

#include <concepts>
#include <type_traits>

/** A CircuitSolver, const or not. */
template <typename S>
concept ProbedSolver = std::same_as<std::remove_const_t<S>, CircuitSolver>;

/**
    Test access to the solver's working data and numerical building blocks, by name: the netlist
    records, the unknowns and the system, the factorisation structure, the mode flags, and the
    steps of prepare() and step() that tests drive one at a time. Each accessor returns a
    reference to the member (const for a const solver).
*/
class CircuitSolverProbe
{
public:
    // Nodes and netlist
    static auto& nodeFixed (ProbedSolver auto& s) noexcept { return s.nodeFixed; }
    static auto& nodeVoltage (ProbedSolver auto& s) noexcept { return s.nodeVoltage; }
    static auto& nodeUnknown (ProbedSolver auto& s) noexcept { return s.nodeUnknown; }
    static auto& resistors (ProbedSolver auto& s) noexcept { return s.resistors; }
    static auto& variableResistors (ProbedSolver auto& s) noexcept { return s.variableResistors; }
    static auto& capacitors (ProbedSolver auto& s) noexcept { return s.capacitors; }
    static auto& inductors (ProbedSolver auto& s) noexcept { return s.inductors; }
    static auto& idealTransformers (ProbedSolver auto& s) noexcept { return s.idealTransformers; }
    static auto& bjts (ProbedSolver auto& s) noexcept { return s.bjts; }
    static auto& clampLeaks (ProbedSolver auto& s) noexcept { return s.clampLeaks; }
    static auto& buffers (ProbedSolver auto& s) noexcept { return s.buffers; }
    static auto& bufferPowArgument (ProbedSolver auto& s) noexcept { return s.bufferPowArgument; }
    static auto& bufferPowValue (ProbedSolver auto& s) noexcept { return s.bufferPowValue; }

    // Unknowns, solution and system
    static auto& voltageUnknowns (ProbedSolver auto& s) noexcept { return s.voltageUnknowns; }
    static auto& x (ProbedSolver auto& s) noexcept { return s.x; }
    static auto& xDc (ProbedSolver auto& s) noexcept { return s.xDc; }
    static auto& prevFixed (ProbedSolver auto& s) noexcept { return s.prevFixed; }
    static auto& f (ProbedSolver auto& s) noexcept { return s.f; }
    static auto& dx (ProbedSolver auto& s) noexcept { return s.dx; }
    static auto& jac (ProbedSolver auto& s) noexcept { return s.jac; }
    static auto& colOrder (ProbedSolver auto& s) noexcept { return s.colOrder; }
    static auto& pivotRow (ProbedSolver auto& s) noexcept { return s.pivotRow; }
    static auto& pattern (ProbedSolver auto& s) noexcept { return s.pattern; }
    static auto& fixedLU (ProbedSolver auto& s) noexcept { return s.fixedLU; }

    // Rates and modes
    static auto& rate (ProbedSolver auto& s) noexcept { return s.rate; }
    static auto& halfStep (ProbedSolver auto& s) noexcept { return s.halfStep; }
    static auto& gmin (ProbedSolver auto& s) noexcept { return s.gmin; }
    static auto& dcMode (ProbedSolver auto& s) noexcept { return s.dcMode; }
    static auto& sparseReady (ProbedSolver auto& s) noexcept { return s.sparseReady; }
    static auto& linearReady (ProbedSolver auto& s) noexcept { return s.linearReady; }
    static auto& switchesFolded (ProbedSolver auto& s) noexcept { return s.switchesFolded; }

    // Steps of prepare() and step()
    static void numberUnknowns (CircuitSolver& s) { s.numberUnknowns(); }
    static void assembleCurrent (CircuitSolver& s) noexcept { s.assembleCurrent(); }
    static bool solveDynamic (CircuitSolver& s) noexcept { return s.solveDynamic(); }
    static bool factorFixed (CircuitSolver& s) noexcept { return s.factorFixed(); }
    static bool newton (CircuitSolver& s, int maxIter, double tol, double maxStep) noexcept
    {
        return s.newton (maxIter, tol, maxStep);
    }
};
