#pragma once

#include "circuit/CircuitSolver.h"

/**
    Parameter set of the op-amp macro model used by the preamp circuits.

    The macro is a single-pole amplifier: a tanh-limited transconductor
    gm = 2 pi GBW x 1 pF (slew-limited at iMax = slew x 1 pF) charges 1 pF at an
    internal node that is loaded by A0/gm, so the open-loop gain is A0 with its pole
    at GBW/A0. A steep clamp leak (knee 1.1 x rail, knee current iMax) keeps the
    internal node near the rails, and a unity-gain soft-limited buffer drives the
    output through Rout. The derived values are stored exactly as computed from the
    data-sheet figures in the comments.
*/
struct OpAmpMacro
{
    double rin;       ///< differential input resistance in ohms
    double gm;        ///< (6.2831853 x GBW) x 1e-12, siemens
    double iMax;      ///< slew x 1e-12, amperes
    double rInternal; ///< A0 / gm, ohms
    double knee;      ///< 1.1 x rail, volts
    double rail;      ///< output limit in volts
    double rOut;      ///< output resistance in ohms

    /** Rin 1 MOhm, GBW 48 MHz, A0 1e5, slew 13 V/us, rail 13 V, Rout 10 Ohm. */
    static constexpr OpAmpMacro set1() noexcept
    {
        return {1e6, 0.0003015928944, 1.3e-05, 331572798.4869924, 14.3, 13.0, 10.0};
    }
    /** Rin 1 MOhm, GBW 5.25 MHz, A0 2e5, slew 20 V/us, rail 13.5 V, Rout 125 Ohm. */
    static constexpr OpAmpMacro set2() noexcept
    {
        return {1e6,  3.2986722825e-05, 1.9999999999999998e-05, 6063045458.047862, 14.850000000000001, 13.5,
                125.0};
    }
    /** Rin 1 MOhm, GBW 34 MHz, A0 1e5, slew 13 V/us, rail 13 V, Rout 10 Ohm. */
    static constexpr OpAmpMacro set3() noexcept
    {
        return {1e6, 0.00021362830020000003, 1.3e-05, 468102774.33457756, 14.3, 13.0, 10.0};
    }
    /** Rin 100 kOhm, GBW 10 MHz, A0 1e5, slew 6 V/us, rail 13 V, Rout 10 Ohm. */
    static constexpr OpAmpMacro set4() noexcept
    {
        return {1e5, 6.2831853e-05, 6e-06, 1591549432.7375638, 14.3, 13.0, 10.0};
    }
    /** Rin 1 MOhm, GBW 20 MHz, A0 3e5, slew 15 V/us, rail 14 V, Rout 5 Ohm. */
    static constexpr OpAmpMacro set5() noexcept
    {
        return {1e6, 0.000125663706, 1.5e-05, 2387324149.1063457, 15.400000000000002, 14.0, 5.0};
    }

    /** Appends the macro between the inputs plus and minus, the output out and the already
        created internal node internal, in this order: Rin, transconductor, 1 pF to ground,
        A0/gm to ground, clamp leak, buffer. */
    void addTo (CircuitSolver& solver, int plus, int minus, int out, int internal) const
    {
        solver.addR (plus, minus, rin, false);
        solver.addTransconductor (plus, minus, internal, gm, iMax);
        solver.addC (internal, 0, 1e-12);
        solver.addR (internal, 0, rInternal, false);
        solver.addClampLeak (internal, knee, iMax);
        solver.addBuffer (internal, out, 0, 1.0, rail, rOut);
    }
};
