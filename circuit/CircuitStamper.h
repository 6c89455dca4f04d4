#pragma once

// Element stamps shared by the solver's source files: a Stamper adds element currents into f and
// their derivatives into a matrix (the dense jac, or compact slots). Not part of the solver's
// interface.

#include "circuit/CircuitSolver.h"
#include "circuit/DeviceStamps.h"
#include "numerics/Double2.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace circuit_detail
{
/** Adds the element stamps of the solver into f and jac. */
struct Stamper
{
    CircuitSolver& s;
    const int n;
    double* m = nullptr;           // matrix written by the stamps
    const int* slot = nullptr;     // dense position to compact slot, or null for the dense jac
    std::uint8_t* marks = nullptr; // when set, every dense position written is marked
    int* record = nullptr;         // when set, receives each matrix term's position, -1 if skipped
    const int* sequence = nullptr; // when set, the slot of each matrix term in stamping order; with
                                   // m null the terms are skipped (the residual alone)

    double v (int node) const noexcept
    {
        const int u = s.nodeUnknown[(size_t)node];
        return u >= 0 ? s.x[(size_t)u] : s.nodeVoltage[(size_t)node];
    }

    int unknownOf (int node) const noexcept { return s.nodeUnknown[(size_t)node]; }

    void addF (int node, double value) noexcept
    {
        const int r = unknownOf (node);
        if (r >= 0)
            s.f[(size_t)r] += value;
    }

    // Row and column given as unknowns.
    // The next term of a recorded stamping order.
    bool addSequenced (double value) noexcept
    {
        if (sequence == nullptr)
            return false;
        if (m != nullptr)
            m[*sequence] += value;
        ++sequence;
        return true;
    }

    void skipped() noexcept
    {
        if (record != nullptr)
            *record++ = -1;
    }

    void addJU (int rowUnknown, int colUnknown, double value) noexcept
    {
        if (addSequenced (value))
            return;
        size_t i = (size_t)rowUnknown * (size_t)n + (size_t)s.colOrder[(size_t)colUnknown];
        if (record != nullptr)
            *record++ = (int)i;
        if (marks != nullptr)
            marks[i] = 1;
        if (slot != nullptr)
            i = (size_t)slot[i];
        m[i] += value;
    }

    // Row and column given as nodes; fixed nodes are skipped.
    void addJ (int rowNode, int colNode, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int r = unknownOf (rowNode), c = unknownOf (colNode);
        if (r >= 0 && c >= 0)
            addJU (r, c, value);
        else
            skipped();
    }

    void addJRowNode (int rowNode, int colUnknown, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int r = unknownOf (rowNode);
        if (r >= 0)
            addJU (r, colUnknown, value);
        else
            skipped();
    }

    void addJColNode (int rowUnknown, int colNode, double value) noexcept
    {
        if (addSequenced (value))
            return;
        const int c = unknownOf (colNode);
        if (c >= 0)
            addJU (rowUnknown, c, value);
        else
            skipped();
    }

    // A current i from a to b whose derivative is the conductance g between a and b.
    void branchCurrent (int a, int b, double i, double g) noexcept
    {
        addF (a, i);
        addF (b, -i);
        addJ (a, a, g);
        addJ (a, b, -g);
        addJ (b, a, -g);
        addJ (b, b, g);
    }

    void resistor (const CircuitSolver::Res& r) noexcept
    {
        branchCurrent (r.a, r.b, r.g * (v (r.a) - v (r.b)), r.g);
    }

    // The halves of resistor(): its current into f, its conductance into the matrix.
    void resistorCurrent (const CircuitSolver::Res& r) noexcept
    {
        const double i = r.g * (v (r.a) - v (r.b));
        addF (r.a, i);
        addF (r.b, -i);
    }

    void resistorConductance (const CircuitSolver::Res& r) noexcept
    {
        addJ (r.a, r.a, r.g);
        addJ (r.a, r.b, -r.g);
        addJ (r.b, r.a, -r.g);
        addJ (r.b, r.b, r.g);
    }

    // Current i = x[branch] from a to b, and the branch equation: v(a) = v(b) in dcMode, else the
    // trapezoidal flux balance flux(i) - fluxPrev = halfStep (v(a) - v(b) + vPrev).
    void inductor (const CircuitSolver::Ind& l) noexcept
    {
        const int br = l.branch;
        const double i = s.x[(size_t)br];
        addF (l.a, i);
        addF (l.b, -i);
        addJRowNode (l.a, br, 1.0);
        addJRowNode (l.b, br, -1.0);

        const double vab = v (l.a) - v (l.b);
        if (s.dcMode)
        {
            s.f[(size_t)br] += vab;
            addJColNode (br, l.a, 1.0);
            addJColNode (br, l.b, -1.0);
        }
        else
        {
            const auto row = device_stamps::inductorRow (l, i, vab, s.halfStep);
            s.f[(size_t)br] += row.residual;
            addJU (br, br, row.slope);
            addJColNode (br, l.a, -s.halfStep);
            addJColNode (br, l.b, s.halfStep);
        }
    }
};

/** inverseEighthRoot of each lane, with the bits of the scalar form. */
inline dsp::Double2 inverseEighthRoot (dsp::Double2 y) noexcept
{
    return dsp::Double2::broadcast (1.0) / sqrt (sqrt (sqrt (y)));
}

using device_stamps::inverseEighthRoot;
} // namespace circuit_detail
