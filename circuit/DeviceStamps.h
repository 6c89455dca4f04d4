#pragma once

// The values that each nonlinear element adds to the Newton residual and matrix, from its terminal
// voltages: one function per element kind, shared by the solver's interpreted stamps and the
// straight-line stamps generated for the preamp circuits (StampKernel), so that both compute every
// value with the same operations. Not part of the solver's interface.

#include "circuit/CircuitSolver.h"
#include "circuit/NewtonSettings.h"
#include "numerics/Double2.h"

#include <cmath>
#include <cstddef>

namespace device_stamps
{
/** exp (a), returning its exact result 0 directly for a reverse-biased junction: below -746 the
    exponential rounds to +0, and the library's underflow path (errno) costs more than the rest of
    the stamp. */
inline double junctionExp (double a) noexcept
{
    return a < -746.0 ? 0.0 : std::exp (a);
}

/** CircuitSolver::limexpWithSlope: limexp and limexpSlope with one exp (the same expressions, so
    the same values). */
inline CircuitSolver::LimExp limexpWithSlope (double u) noexcept
{
    if (u < CircuitSolver::junctionKnee)
    {
        const double e = junctionExp (u / CircuitSolver::vt);
        return {e, e / CircuitSolver::vt};
    }
    return {CircuitSolver::kneeExp * (1.0 + (u - CircuitSolver::junctionKnee) / CircuitSolver::vt),
            CircuitSolver::kneeSlope};
}

/** CircuitSolver::limexpPair: a lane at or above the knee, or whose exponential underflows to 0
    (junctionExp's cut-off), takes exp (0) and discards it. */
inline void limexpPair (double u0, double u1, CircuitSolver::LimExp& e0, CircuitSolver::LimExp& e1) noexcept
{
    constexpr double vt = CircuitSolver::vt, knee = CircuitSolver::junctionKnee;
    const double a0 = u0 / vt, a1 = u1 / vt;
    const bool exp0 = u0 < knee && a0 >= -746.0, exp1 = u1 < knee && a1 >= -746.0;
    const dsp::Double2 e = dsp::exp (dsp::Double2::make (exp0 ? a0 : 0.0, exp1 ? a1 : 0.0));
    const auto lane = [] (double u, bool useExp, double ex) -> CircuitSolver::LimExp
    {
        if (useExp)
            return {ex, ex / vt};
        if (u < knee)
            return {0.0, 0.0};
        return {CircuitSolver::kneeExp * (1.0 + (u - knee) / vt), CircuitSolver::kneeSlope};
    };
    e0 = lane (u0, exp0, e.lane0());
    e1 = lane (u1, exp1, e.lane1());
}

/** CircuitSolver::limitJunction: the common case, a voltage that is returned as it is, decided
    here; the logarithmic limiting in the solver. */
inline double limitJunction (double vNew, double vOld, double vCrit) noexcept
{
    constexpr double vt = CircuitSolver::vt;
    if (vNew < vOld ? vOld - vNew <= newton_settings::fallingStep * vt
                          || vOld <= vCrit - newton_settings::conductingBelowCritical * vt
                    : vNew <= vCrit || vNew - vOld <= 2.0 * vt)
        return vNew;
    return CircuitSolver::limitJunction (vNew, vOld, vCrit);
}

/** Junction limiting of one evaluation: junction k is evaluated at its voltage limited against
    last[k] (limitJunction with crit[k]) when on; the voltage used goes to now[k], and limited
    records whether any junction was limited. Off: every junction at its own voltage. */
struct JunctionLimits
{
    bool on = false;
    const double* last = nullptr;
    const double* crit = nullptr;
    double* now = nullptr;
    bool limited = false;

    double at (std::size_t k, double v) noexcept
    {
        if (!on)
            return v;
        const double l = limitJunction (v, last[k], crit[k]);
        now[k] = l;
        limited = limited || l != v;
        return l;
    }
};

/** A current from a to b and its conductance between a and b. */
struct Branch
{
    double current, conductance;
};

/** Junction diode k between anode voltage va and cathode voltage vb: I = is (limexp (u) - 1) with
    u = (va - vb) / n; evaluated at a limited u it is the tangent there, the current at the limited
    voltage plus the slope times the distance to u. */
/** The diode's junction voltage u = (va - vb) / n. */
inline double diodeVoltage (const CircuitSolver::Dio& d, double va, double vb) noexcept
{
    return (va - vb) / d.n;
}

/** The diode's values at junction voltage u, evaluated at uAt (u itself, or limited) with
    limexp (uAt) = e. */
inline Branch diodeFromExp (const CircuitSolver::Dio& d, double u, double uAt,
                            const CircuitSolver::LimExp& e) noexcept
{
    double i = d.is * (e.value - 1.0);
    if (uAt != u)
        i += d.is * e.slope * (u - uAt);
    return {i, d.is * e.slope / d.n};
}

/** limexp and its slope at one junction voltage, as a lane of limexpPair (the straight-line
    stamps take two diodes at a time with the same bits). */
inline CircuitSolver::LimExp limexpLane (double u) noexcept
{
    CircuitSolver::LimExp e, unused;
    limexpPair (u, u, e, unused);
    return e;
}

inline Branch diode (const CircuitSolver::Dio& d, double va, double vb, JunctionLimits& limits,
                     std::size_t k) noexcept
{
    const double u = diodeVoltage (d, va, vb);
    const double uAt = limits.at (k, u);
    return diodeFromExp (d, u, uAt, limexpLane (uAt));
}

/** Saturating transconductor: current iMax tanh (gm (vp - vn) / iMax) out of its output node
    (subtracted from its row) and its slope gm (1 - t^2) (subtracted in the inP column, added in the
    inN column); the slope is written as 0 when saturated is set. */
struct Transconductance
{
    double current, slope;
};

/** tanh of one value, as a lane of dsp::tanhRational: the device laws' tanh, which the straight-line
    stamps take two at a time with the same bits. */
inline double tanhOf (double x) noexcept
{
    return dsp::tanhRational (dsp::Double2::broadcast (x)).lane0();
}

/** The transconductor's tanh argument gm (vp - vn) / iMax. */
inline double transconductorArgument (const CircuitSolver::Gm& g, double vp, double vn) noexcept
{
    return g.gm * (vp - vn) / g.iMax;
}

/** The transconductor's values from t = tanh of its argument. */
inline Transconductance transconductorFromTanh (const CircuitSolver::Gm& g, double t,
                                                bool saturated = false) noexcept
{
    return {g.iMax * t, saturated ? 0.0 : g.gm * (1.0 - t * t)};
}

inline Transconductance transconductor (const CircuitSolver::Gm& g, double vp, double vn,
                                        bool saturated = false) noexcept
{
    return transconductorFromTanh (g, tanhOf (transconductorArgument (g, vp, vn)), saturated);
}

/** r^16 by repeated squaring. */
inline double pow16 (double r) noexcept
{
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    return r8 * r8;
}

/** Clamp leak at node voltage v: iKnee (v / vKnee)^17 = gScale v r^16 with r = v / vKnee, and its
    slope 17 gScale r^16. */
inline Branch clampLeak (const CircuitSolver::Leak& c, double v) noexcept
{
    const double r16 = pow16 (v / c.vKnee);
    return {c.gScale * v * r16, 17.0 * c.gScale * r16};
}

/** y^(-1/8) for y >= 1 as 1 / sqrt (sqrt (sqrt (y))): three correctly rounded square roots and
    one division, within 2 ulp of the exact value (the roots' rounding errors shrink by half at
    each further root, 7/8 ulp at most, and the division adds half an ulp). */
inline double inverseEighthRoot (double y) noexcept
{
    return 1.0 / std::sqrt (std::sqrt (std::sqrt (y)));
}

/** A buffer's source rail h (1 + h^8)^(-1/8) with h = gain (vin - vref) / rail: h, 1 + h^8 and
    s = (1 + h^8)^(-1/8) (exactly 1 where 1 + h^8 rounds to 1). */
struct BufferDrive
{
    double h, onePlusH8, s;
};

inline BufferDrive bufferDrive (const CircuitSolver::Buf& b, double vin, double vref) noexcept
{
    const double h = b.gain * (vin - vref) / b.rail;
    const double h2 = h * h;
    const double h4 = h2 * h2;
    const double onePlusH8 = 1.0 + h4 * h4;
    return {h, onePlusH8, onePlusH8 == 1.0 ? 1.0 : inverseEighthRoot (onePlusH8)};
}

/** The buffer's source into its output row: the current rail h s gOut subtracted, and the slope
    gOut gain s / (1 + h^8) subtracted in the in column and added in the ref column
    (d/dh [h (1 + h^8)^(-1/8)] = s / (1 + h^8)). The output conductance gOut, the rest of the row's
    current (vout gOut) and its diagonal entry, is a linear term of its own. */
struct BufferOutput
{
    double current, slope;
};

inline BufferOutput bufferOutput (const CircuitSolver::Buf& b, const BufferDrive& d) noexcept
{
    return {b.rail * d.h * d.s * b.gOut, b.gOut * (b.gain * d.s / d.onePlusH8)};
}

/** bufferOutput (b, bufferDrive (b, in - ref)) of two buffers side by side, b0 into o0 and b1 into
    o1: each lane takes the operations of the scalar forms (correctly rounded, so the same bits),
    the square roots and divisions two at a time. */
inline void bufferOutputPair (const CircuitSolver::Buf& b0, double in0, double ref0,
                              const CircuitSolver::Buf& b1, double in1, double ref1, BufferOutput& o0,
                              BufferOutput& o1) noexcept
{
    using dsp::Double2;
    const Double2 gain = Double2::make (b0.gain, b1.gain), rail = Double2::make (b0.rail, b1.rail);
    const Double2 gOut = Double2::make (b0.gOut, b1.gOut), one = Double2::broadcast (1.0);
    const Double2 h = gain * (Double2::make (in0, in1) - Double2::make (ref0, ref1)) / rail;
    const Double2 h2 = h * h;
    const Double2 h4 = h2 * h2;
    const Double2 onePlusH8 = one + h4 * h4;
    const Double2 s = select (equalTo (onePlusH8, one), one, one / sqrt (sqrt (sqrt (onePlusH8))));
    const Double2 current = rail * h * s * gOut;
    const Double2 slope = gOut * (gain * s / onePlusH8);
    o0 = {current.lane0(), slope.lane0()};
    o1 = {current.lane1(), slope.lane1()};
}

// The op-amp model's laws (CircuitSolver::setOpAmpStageSolving()).

/** A transconductor in the op-amp model: linear at gm (clamp 0), or the constant clamp iMax
    (clamp +1 or -1) with slope 0. */
inline Transconductance modelTransconductor (const CircuitSolver::Gm& g, double clamp, double vp,
                                             double vn) noexcept
{
    if (clamp != 0.0)
        return {clamp * g.iMax, 0.0};
    return {g.gm * (vp - vn), g.gm};
}

/** A clamp leak in the op-amp model at node voltage v: open (clamp 0, its conductance written as
    0), or holding the node at clamp vKnee through 1 S. */
inline Branch modelClampLeak (const CircuitSolver::Leak& c, double clamp, double v) noexcept
{
    if (clamp != 0.0)
        return {v - clamp * c.vKnee, 1.0};
    return {0.0, 0.0};
}

/** A buffer's source in the op-amp model: linear at its gain (at NaN), or its law's tangent at the
    input voltage at; vin - vref is its input. */
inline BufferOutput modelBuffer (const CircuitSolver::Buf& b, double at, double vin, double vref) noexcept
{
    if (std::isnan (at))
        return {b.gain * (vin - vref) * b.gOut, b.gOut * b.gain};
    const BufferOutput o = bufferOutput (b, bufferDrive (b, at, 0.0));
    return {o.current + o.slope * (vin - vref - at), o.slope};
}

/** Transport-model transistor with Early effect: q = max (0.2, 1 - Vbc/va),
    Ic = (If - Ir) q - Ir/betaR, Ib = Ir/betaR + If/betaF, with Vbe = p (vb - ve), Vbc = p (vb - vc)
    (p = -1 for pnp) limited as junctions 2 k and 2 k + 1 of the transistors; a limited junction
    stamps the tangent at its limited voltage. The node derivatives of p Ic and p Ib do not depend
    on p. With a diffusion charge (tauF > 0 and charge set), its trapezoidal companion current iq
    between b and e and its conductance gq. */
struct Transistor
{
    double p;
    double ic, ib;                     ///< collector and base currents (before the polarity)
    double dIcBe, dIcBc, dIbBe, dIbBc; ///< their derivatives by Vbe and Vbc
    double iq = 0.0, gq = 0.0;         ///< diffusion-charge companion current and conductance
};

inline Transistor transistor (const CircuitSolver::Bjt& q, double vb, double vc, double ve, bool charge,
                              double rate, JunctionLimits& limits, std::size_t firstJunction) noexcept
{
    const auto& m = q.model;
    Transistor t;
    t.p = m.pnp ? -1.0 : 1.0;
    const double vbeNow = t.p * (vb - ve), vbcNow = t.p * (vb - vc);
    const double vbe = limits.at (firstJunction, vbeNow);
    const double vbc = limits.at (firstJunction + 1, vbcNow);
    const bool limited = vbe != vbeNow || vbc != vbcNow;
    CircuitSolver::LimExp eBe, eBc;
    limexpPair (vbe, vbc, eBe, eBc);
    const double iF = m.is * (eBe.value - 1.0);
    const double iR = m.is * (eBc.value - 1.0);
    const double gF = m.is * eBe.slope;
    const double gR = m.is * eBc.slope;
    const double qRaw = 1.0 - vbc / m.va;
    const double early = std::max (0.2, qRaw);
    const double dEarly = qRaw < 0.2 ? 0.0 : -1.0 / m.va;

    t.ic = (iF - iR) * early - iR / m.betaR;
    t.ib = iR / m.betaR + iF / m.betaF;
    t.dIcBe = gF * early;
    t.dIcBc = -gR * early + (iF - iR) * dEarly - gR / m.betaR;
    t.dIbBe = gF / m.betaF;
    t.dIbBc = gR / m.betaR;
    if (limited)
    {
        t.ic += t.dIcBe * (vbeNow - vbe) + t.dIcBc * (vbcNow - vbc);
        t.ib += t.dIbBe * (vbeNow - vbe) + t.dIbBc * (vbcNow - vbc);
    }

    if (charge)
    {
        // Diffusion charge Q = tauF If with its trapezoidal companion.
        const double q0 = m.tauF * iF;
        t.iq = 2.0 * rate * (q0 - q.qPrev) - q.iqPrev;
        t.gq = 2.0 * rate * m.tauF * gF;
        if (limited)
            t.iq += t.gq * (vbeNow - vbe);
    }
    return t;
}

/** A saturating inductor's branch row: flux (i) - fluxPrev - halfStep (vab + vPrev) and its slope
    dflux/di (inductorFlux and inductorSlope with one tanh: the same values). */
struct InductorRow
{
    double residual, slope;
};

/** A saturating inductor's flux and slope from t = tanh (i / iSat). */
inline InductorRow saturatedInductorRow (const CircuitSolver::Ind& l, double i, double t, double vab,
                                         double halfStep) noexcept
{
    const double flux = l.lSat * i + (l.l0 - l.lSat) * l.iSat * t;
    const double slope = (1.0 - t * t) * (l.l0 - l.lSat) + l.lSat;
    return {flux - l.fluxPrev - halfStep * (vab + l.vPrev), slope};
}

inline InductorRow inductorRow (const CircuitSolver::Ind& l, double i, double vab, double halfStep) noexcept
{
    if (l.iSat > 0.0)
        return saturatedInductorRow (l, i, tanhOf (i / l.iSat), vab, halfStep);
    return {l.l0 * i - l.fluxPrev - halfStep * (vab + l.vPrev), l.l0};
}
} // namespace device_stamps
