#include "circuit/CircuitSolver.h"
#include "circuit/DeviceStamps.h"
#include "circuit/NewtonSettings.h"

#include <algorithm>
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
double CircuitSolver::junctionExp (double a) noexcept
{
    return device_stamps::junctionExp (a);
}

double CircuitSolver::limexp (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt);
    return kneeExp * (1.0 + (u - junctionKnee) / vt);
}

CircuitSolver::LimExp CircuitSolver::limexpWithSlope (double u) noexcept
{
    return device_stamps::limexpWithSlope (u);
}

void CircuitSolver::limexpPair (double u0, double u1, LimExp& e0, LimExp& e1) noexcept
{
    device_stamps::limexpPair (u0, u1, e0, e1);
}

double CircuitSolver::limexpSlope (double u) noexcept
{
    if (u < junctionKnee)
        return junctionExp (u / vt) / vt;
    return kneeSlope;
}

double CircuitSolver::limitJunction (double vNew, double vOld, double vCrit) noexcept
{
    if (vNew < vOld)
    {
        if (vOld <= vCrit - newton_settings::conductingBelowCritical * vt
            || vOld - vNew <= newton_settings::fallingStep * vt)
            return vNew;
        const double lowest = std::min (vOld, vCrit) - newton_settings::fallingFloor * vt;
        if (vNew <= lowest)
            return vNew;
        const double arg = 1.0 + (vNew - vOld) / vt;
        return arg > 0.0 ? std::max (lowest, vOld + vt * std::log (arg)) : lowest;
    }
    if (vNew <= vCrit || vNew - vOld <= 2.0 * vt)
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
    return l.lSat * i + (l.l0 - l.lSat) * l.iSat * device_stamps::tanhOf (i / l.iSat);
}

double CircuitSolver::inductorSlope (const Ind& l, double i) noexcept
{
    if (l.iSat <= 0.0)
        return l.l0;
    const double t = device_stamps::tanhOf (i / l.iSat);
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
