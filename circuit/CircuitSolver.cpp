#include "circuit/CircuitSolver.h"
#include "numerics/Double2.h"

#include <cmath>

// Construction, the netlist, the numbering of the unknowns and the element models (limited
// junction exponential, saturating inductor). The stamps are in CircuitStamps.cpp, the Newton
// iteration and the step recovery in CircuitNewton.cpp, the operating point and preparation in
// CircuitOperatingPoint.cpp, the factorisations in FixedPivotLU.

//==============================================================================
CircuitSolver::CircuitSolver()
{
    nodeFixed.reserve (64);
    nodeVoltage.reserve (64);
    addFixedNode (0.0);
}

int CircuitSolver::addFixedNode (double volts)
{
    nodeFixed.push_back (true);
    nodeVoltage.push_back (volts);
    return (int)nodeVoltage.size() - 1;
}

int CircuitSolver::addNode()
{
    nodeFixed.push_back (false);
    nodeVoltage.push_back (0.0);
    return (int)nodeVoltage.size() - 1;
}

int CircuitSolver::addR (int a, int b, double ohms, bool variable)
{
    resistors.push_back ({a, b, 1.0 / ohms, variable});
    if (variable)
        variableResistors.push_back ((int)resistors.size() - 1);
    return (int)resistors.size() - 1;
}

void CircuitSolver::addC (int a, int b, double farads)
{
    capacitors.push_back ({a, b, farads, 0.0, 0.0, 0.0});
}

void CircuitSolver::addL (int a, int b, double l0, double lSat, double iSat)
{
    inductors.push_back ({a, b, l0, lSat, iSat, -1, 0.0, 0.0});
}

void CircuitSolver::addIdeal (int a, int b, int c, int d, double ratio)
{
    idealTransformers.push_back ({a, b, c, d, ratio, -1});
}

void CircuitSolver::addTransconductor (int inP, int inN, int out, double gm, double iMax)
{
    transconductors.push_back ({inP, inN, out, gm, iMax});
}

void CircuitSolver::addClampLeak (int node, double vKnee, double iKnee)
{
    clampLeaks.push_back ({node, vKnee, iKnee / vKnee});
}

void CircuitSolver::addBuffer (int in, int out, int ref, double gain, double rail, double rOut)
{
    buffers.push_back ({in, 0, out, gain, rail, 1.0 / rOut});
}

void CircuitSolver::addDiode (int a, int b, double is, double n)
{
    diodes.push_back ({a, b, is, n});
}

void CircuitSolver::addNpn (int c, int b, int e, NpnModel model)
{
    bjts.push_back ({c, b, e, model, 0.0, 0.0});
    if (model.cbe > 0.0)
        addC (b, e, model.cbe);
    if (model.cbc > 0.0)
        addC (b, c, model.cbc);
}

//==============================================================================
// exp (a), returning its exact result 0 directly for a reverse-biased junction: below -746 the
// exponential rounds to +0, and the library's underflow path (errno) costs more than the rest of
// the stamp.
double CircuitSolver::junctionExp (double a) noexcept
{
    return a < -746.0 ? 0.0 : std::exp (a);
}

double CircuitSolver::limexp (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt);
    return kneeExp * (1.0 + (u - junctionKnee) / vt);
}

// The same expressions as limexp and limexpSlope with one exp, so the results are identical.
CircuitSolver::LimExp CircuitSolver::limexpWithSlope (double u) noexcept
{
    if (u < junctionKnee)
    {
        const double e = junctionExp (u / vt);
        return {e, e / vt};
    }
    return {kneeExp * (1.0 + (u - junctionKnee) / vt), kneeSlope};
}

void CircuitSolver::limexpPair (double u0, double u1, LimExp& e0, LimExp& e1) noexcept
{
    // A lane at or above the knee, or whose exponential underflows to 0 (junctionExp's cut-off),
    // takes exp (0) and discards it.
    const double a0 = u0 / vt, a1 = u1 / vt;
    const bool exp0 = u0 < junctionKnee && a0 >= -746.0, exp1 = u1 < junctionKnee && a1 >= -746.0;
    const dsp::Double2 e = dsp::exp (dsp::Double2::make (exp0 ? a0 : 0.0, exp1 ? a1 : 0.0));
    const auto lane = [] (double u, bool useExp, double ex) -> LimExp
    {
        if (useExp)
            return {ex, ex / vt};
        if (u < junctionKnee)
            return {0.0, 0.0};
        return {kneeExp * (1.0 + (u - junctionKnee) / vt), kneeSlope};
    };
    e0 = lane (u0, exp0, e.lane0());
    e1 = lane (u1, exp1, e.lane1());
}

double CircuitSolver::limexpSlope (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt) / vt;
    return kneeSlope;
}

double CircuitSolver::limitJunction (double vNew, double vOld, double vCrit) noexcept
{
    if (vNew <= vCrit || std::abs (vNew - vOld) <= 2.0 * vt)
        return vNew;
    if (vOld > 0.0)
    {
        const double arg = 1.0 + (vNew - vOld) / vt;
        return arg > 0.0 ? vOld + vt * std::log (arg) : vCrit;
    }
    return vt * std::log (vNew / vt);
}

double CircuitSolver::junctionCritical (double is) noexcept
{
    return vt * std::log (vt / (std::sqrt (2.0) * is));
}

double CircuitSolver::inductorFlux (const Ind& l, double i) noexcept
{
    if (l.iSat <= 0.0)
        return l.l0 * i;
    return l.lSat * i + (l.l0 - l.lSat) * l.iSat * std::tanh (i / l.iSat);
}

double CircuitSolver::inductorSlope (const Ind& l, double i) noexcept
{
    if (l.iSat <= 0.0)
        return l.l0;
    const double t = std::tanh (i / l.iSat);
    return (1.0 - t * t) * (l.l0 - l.lSat) + l.lSat;
}

//==============================================================================
void CircuitSolver::numberUnknowns()
{
    const size_t nodes = nodeVoltage.size();
    nodeUnknown.assign (nodes, -1);
    int next = 0;
    for (size_t k = 0; k < nodes; ++k)
        if (!nodeFixed[k])
            nodeUnknown[k] = next++;
    voltageUnknowns = next;
    for (auto& l : inductors)
        l.branch = next++;
    for (auto& t : idealTransformers)
        t.branch = next++;
    unknowns = next;
}
