#pragma once

#include "circuit/CircuitSolver.h"

#include <cmath>
#include <concepts>
#include <limits>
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

    // The op-amp stage solving of a sample's first attempt (setOpAmpStageSolving())
    static void settleClampedStages (CircuitSolver& s) noexcept { s.settleClampedStages(); }
    static bool stepOpAmpModel (CircuitSolver& s) noexcept
    {
        s.modelStepsLeft = 1;
        return s.stepOpAmpModel();
    }

    /** The largest node (volts) and branch (amperes) entry of the Newton correction of a sample's
        own equations at its accepted solution, the independent check that the sample was solved.
        checker is a copy of the solver made after prepare(); before the step, holdSampleState()
        copies into it what the sample's equations depend on besides x and the inputs (element
        values, companion histories, previous inputs); after the step, sampleCorrection() takes the
        solver's x and inputs and solves the full stamping at that point by partial pivoting,
        without junction limiting. Allocates nothing once the checker is sized. */
    struct Correction
    {
        double volts = 0.0, amperes = 0.0;
    };

    static void holdSampleState (CircuitSolver& checker, const CircuitSolver& s)
    {
        checker.resistors = s.resistors;
        checker.capacitors = s.capacitors;
        checker.inductors = s.inductors;
        checker.bjts = s.bjts;
        checker.rate = s.rate;
        checker.halfStep = s.halfStep;
    }

    static Correction sampleCorrection (CircuitSolver& checker, const CircuitSolver& s)
    {
        checker.x = s.x;
        checker.nodeVoltage = s.nodeVoltage;
        checker.dcMode = false;
        checker.gmin = 1e-12;
        checker.linearReady = false; // stamp everything afresh from the element values
        checker.assembleCurrent();
        Correction c;
        if (!checker.solveDynamic())
        {
            c.volts = c.amperes = std::numeric_limits<double>::infinity();
            return c;
        }
        for (int u = 0; u < checker.unknowns; ++u)
        {
            const double d = std::abs (checker.dx[(size_t)u]);
            double& m = u < checker.voltageUnknowns ? c.volts : c.amperes;
            m = std::isnan (d) || d > m ? d : m;
        }
        return c;
    }
};
