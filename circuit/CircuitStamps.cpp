#include "circuit/CircuitSolver.h"
#include "circuit/CircuitStamper.h"
#include "circuit/DeviceStamps.h"
#include "circuit/StampKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Assembly of the Newton system: the element stamps into f and the matrix (dense, or the compact
// slots of a pivot order), the precomputed linear part and its switched conductances, and the
// companion histories of the reactive elements.

using circuit_detail::Stamper;

void CircuitSolver::stampLinear() noexcept
{
    Stamper st{*this, unknowns, jac.data()};
    const size_t n = (size_t)unknowns;

    for (size_t i = 0; i < n; ++i)
    {
        f[i] += gmin * x[i];
        jac[i * n + (size_t)colOrder[i]] += gmin;
    }

    for (const auto& r : resistors)
        if (!r.variable)
            st.resistor (r);

    if (!dcMode)
        for (const auto& c : capacitors)
            st.branchCurrent (c.a, c.b, c.geq * (st.v (c.a) - st.v (c.b) - c.vPrev) - c.iPrev, c.geq);

    for (const auto& l : inductors)
        if (l.iSat <= 0.0)
            st.inductor (l);

    // A buffer's output conductance: the linear part of its output row.
    for (const auto& b : buffers)
        if (const int out = st.unknownOf (b.out); out >= 0)
        {
            f[(size_t)out] += b.gOut * x[(size_t)out];
            st.addJU (out, out, b.gOut);
        }

    for (const auto& t : idealTransformers)
    {
        const int br = t.branch;
        const double i = x[(size_t)br];
        st.addF (t.c, i);
        st.addF (t.d, -i);
        st.addF (t.a, -t.ratio * i);
        st.addF (t.b, t.ratio * i);
        st.addJRowNode (t.c, br, 1.0);
        st.addJRowNode (t.d, br, -1.0);
        st.addJRowNode (t.a, br, -t.ratio);
        st.addJRowNode (t.b, br, t.ratio);

        f[(size_t)br] += (st.v (t.c) - st.v (t.d)) - t.ratio * (st.v (t.a) - st.v (t.b));
        st.addJColNode (br, t.c, 1.0);
        st.addJColNode (br, t.d, -1.0);
        st.addJColNode (br, t.a, -t.ratio);
        st.addJColNode (br, t.b, t.ratio);
    }
}

void CircuitSolver::stampNonlinear() noexcept
{
    stampNonlinearInto (jac.data(), nullptr);
}

std::size_t CircuitSolver::stampNonlinearInto (double* matrix, const int* slots, std::uint8_t* marks,
                                               const int* sequence, int* record) noexcept
{
    // The compact path's stamps (each matrix term to its slot from a list) as straight-line code.
    if (stampCode != nullptr && sequence != nullptr && marks == nullptr && record == nullptr && !dcMode
        && !saturatedTransconductors && (!opAmpModel || matrix != nullptr))
    {
        device_stamps::JunctionLimits limits{steppingSample, junctionLast.data(), junctionCrit.data(),
                                             junctionNow.data()};
        StampArgs args{x.data(),
                       nodeVoltage.data(),
                       f.data(),
                       matrix,
                       sequence,
                       resistors.data(),
                       inductors.data(),
                       diodes.data(),
                       transconductors.data(),
                       clampLeaks.data(),
                       buffers.data(),
                       bjts.data(),
                       halfStep,
                       rate,
                       &limits,
                       modelClamp.data(),
                       modelLeakClamp.data(),
                       modelBufferAt.data()};
        if (opAmpModel)
            stampCode->modelStamp (args);
        else if (matrix != nullptr)
            stampCode->stamp (args);
        else
            stampCode->residual (args);
        junctionsLimited = limits.limited;
        return 0;
    }

    Stamper st{*this, unknowns, matrix, slots, marks, record, sequence};

    // The compact path and its recording leave the switched conductances to the linear part.
    const bool fold = switchesFolded && (sequence != nullptr || marks != nullptr || record != nullptr);
    for (const int k : variableResistors)
    {
        const Res& r = resistors[(size_t)k];
        if (fold && r.switched)
            st.resistorCurrent (r);
        else
            st.resistor (r);
    }

    for (const auto& l : inductors)
        if (l.iSat > 0.0)
            st.inductor (l);

    // A junction evaluated at a limited voltage stamps its tangent there: the current at the
    // limited voltage plus the slope times the distance to the present voltage.
    device_stamps::JunctionLimits limits{steppingSample, junctionLast.data(), junctionCrit.data(),
                                         junctionNow.data()};
    for (size_t k = 0; k < diodes.size(); ++k)
    {
        const Dio& d = diodes[k];
        const auto b = device_stamps::diode (d, st.v (d.a), st.v (d.b), limits, k);
        st.branchCurrent (d.a, d.b, b.current, b.conductance);
    }

    // With opAmpModel the op-amp stages stamp as the piecewise-linear op-amp model (modelClamp,
    // modelLeakClamp, modelBufferAt; see stepOpAmpModel()): a transconductor as gm (v(inP) - v(inN)),
    // or as the constant clamp iMax when clamped; a clamp leak open, or holding its node at
    // clamp vKnee through 1 S; a buffer as gain v(in), or as its law's tangent at an input
    // voltage. Every matrix term is written, as 0 where it vanishes, so that the terms keep their
    // order.
    for (size_t k = 0; k < transconductors.size(); ++k)
    {
        const Gm& g = transconductors[k];
        const int out = st.unknownOf (g.out);
        if (out < 0)
            continue;
        const auto t =
            opAmpModel
                ? device_stamps::modelTransconductor (g, (double)modelClamp[k], st.v (g.inP), st.v (g.inN))
                : device_stamps::transconductor (g, st.v (g.inP), st.v (g.inN), saturatedTransconductors);
        f[(size_t)out] -= t.current;
        st.addJColNode (out, g.inP, -t.slope);
        st.addJColNode (out, g.inN, t.slope);
    }

    for (size_t k = 0; k < clampLeaks.size(); ++k)
    {
        const Leak& c = clampLeaks[k];
        const int u = st.unknownOf (c.node);
        if (u < 0)
            continue;
        const auto b = opAmpModel ? device_stamps::modelClampLeak (c, (double)modelLeakClamp[k], x[(size_t)u])
                                  : device_stamps::clampLeak (c, x[(size_t)u]);
        f[(size_t)u] += b.current;
        st.addJU (u, u, b.conductance);
    }

    for (size_t k = 0; k < buffers.size(); ++k)
    {
        const Buf& b = buffers[k];
        const int out = st.unknownOf (b.out);
        if (out < 0)
            continue;
        const auto o =
            opAmpModel
                ? device_stamps::modelBuffer (b, modelBufferAt[k], st.v (b.in), st.v (b.ref))
                : device_stamps::bufferOutput (b, device_stamps::bufferDrive (b, st.v (b.in), st.v (b.ref)));
        f[(size_t)out] -= o.current;
        st.addJColNode (out, b.in, -o.slope);
        st.addJColNode (out, b.ref, o.slope);
    }

    const size_t firstBjtJunction = diodes.size();
    for (size_t k = 0; k < bjts.size(); ++k)
    {
        const Bjt& q = bjts[k];
        const bool charge = q.model.tauF > 0.0 && !dcMode;
        const auto t = device_stamps::transistor (q, st.v (q.b), st.v (q.c), st.v (q.e), charge, rate, limits,
                                                  firstBjtJunction + 2 * k);
        const double p = t.p;
        st.addF (q.c, p * t.ic);
        st.addF (q.b, p * t.ib);
        st.addF (q.e, -p * (t.ic + t.ib));

        st.addJ (q.c, q.b, t.dIcBe + t.dIcBc);
        st.addJ (q.c, q.c, -t.dIcBc);
        st.addJ (q.c, q.e, -t.dIcBe);
        st.addJ (q.b, q.b, t.dIbBe + t.dIbBc);
        st.addJ (q.b, q.c, -t.dIbBc);
        st.addJ (q.b, q.e, -t.dIbBe);
        st.addJ (q.e, q.b, -(t.dIcBe + t.dIcBc + t.dIbBe + t.dIbBc));
        st.addJ (q.e, q.c, t.dIcBc + t.dIbBc);
        st.addJ (q.e, q.e, t.dIcBe + t.dIbBe);

        if (charge)
        {
            st.addF (q.b, p * t.iq);
            st.addF (q.e, -p * t.iq);
            st.addJ (q.b, q.b, t.gq);
            st.addJ (q.b, q.e, -t.gq);
            st.addJ (q.e, q.b, -t.gq);
            st.addJ (q.e, q.e, t.gq);
        }
    }
    junctionsLimited = limits.limited;
    return record != nullptr ? (std::size_t)(st.record - record) : 0;
}

bool CircuitSolver::stampResidualKeepingTerms() noexcept
{
    if (stampCode == nullptr || dcMode || opAmpModel || saturatedTransconductors)
        return false;
    device_stamps::JunctionLimits limits{steppingSample, junctionLast.data(), junctionCrit.data(),
                                         junctionNow.data()};
    StampArgs args{x.data(),
                   nodeVoltage.data(),
                   f.data(),
                   stampTerms.data(),
                   nullptr,
                   resistors.data(),
                   inductors.data(),
                   diodes.data(),
                   transconductors.data(),
                   clampLeaks.data(),
                   buffers.data(),
                   bjts.data(),
                   halfStep,
                   rate,
                   &limits};
    stampCode->residualAndTerms (args);
    junctionsLimited = limits.limited;
    std::copy (x.begin(), x.end(), xStamped.begin());
    stampedAtX = true;
    return true;
}

bool CircuitSolver::stampsAtPresentX() const noexcept
{
    return stampedAtX && std::equal (x.begin(), x.end(), xStamped.begin());
}

void CircuitSolver::addStampTerms (double* matrix, const int* slots) const noexcept
{
    const double* const terms = stampTerms.data();
    for (std::size_t k = 0, count = stampTerms.size(); k < count; ++k)
        matrix[slots[k]] += terms[k];
}

void CircuitSolver::assembleCurrent() noexcept
{
    stampedAtX = false;
    if (linearReady && !dcMode)
    {
        std::copy (jacLinear.begin(), jacLinear.end(), jac.begin());
        std::copy (constVec.begin(), constVec.end(), f.begin());
        for (const auto& e : linEntries)
            f[(size_t)e.row] += e.value * x[(size_t)e.col];
        for (const auto& e : sourceEntries)
            f[(size_t)e.row] += e.value * nodeVoltage[(size_t)e.col];
    }
    else
    {
        std::fill (f.begin(), f.end(), 0.0);
        std::fill (jac.begin(), jac.end(), 0.0);
        stampLinear();
    }
    stampNonlinear();
}

// The residual as assembleCurrent builds it from the precomputed linear part: each row's sum runs
// in a register, adding the same terms in the same order.
void CircuitSolver::assembleResidual() noexcept
{
    stampedAtX = false;
    if (residualStraightLine)
    {
        residualCode->residual (linValues.data(), sourceValues.data(), constVec.data(), x.data(),
                                nodeVoltage.data(), f.data());
        return;
    }
    const size_t n = (size_t)unknowns;
    const LinEntry* const entries = linEntries.data();
    const size_t* const rowStart = linRowStart.data();
    const double* const xs = x.data();
    for (size_t r = 0; r < n; ++r)
    {
        double sum = constVec[r];
        for (size_t k = rowStart[r], end = rowStart[r + 1]; k < end; ++k)
            sum += entries[k].value * xs[(size_t)entries[k].col];
        f[r] = sum;
    }
    for (const auto& e : sourceEntries)
        f[(size_t)e.row] += e.value * nodeVoltage[(size_t)e.col];
}

void CircuitSolver::updateConst() noexcept
{
    std::fill (constVec.begin(), constVec.end(), 0.0);
    for (const auto& c : capacitors)
    {
        const double k = -c.geq * c.vPrev - c.iPrev;
        if (const int a = nodeUnknown[(size_t)c.a]; a >= 0)
            constVec[(size_t)a] += k;
        if (const int b = nodeUnknown[(size_t)c.b]; b >= 0)
            constVec[(size_t)b] -= k;
    }
    for (const auto& l : inductors)
        if (l.iSat <= 0.0)
            constVec[(size_t)l.branch] += -halfStep * l.vPrev - l.fluxPrev;
}

void CircuitSolver::buildLinear() noexcept
{
    const size_t n = (size_t)unknowns;

    dcMode = false;
    gmin = 1e-12;
    std::fill (f.begin(), f.end(), 0.0);
    std::fill (jac.begin(), jac.end(), 0.0);
    stampLinear();
    std::copy (jac.begin(), jac.end(), jacLinear.begin());

    for (size_t i = 0; i < n; ++i)
        invColOrder[(size_t)colOrder[i]] = (int)i;
    linEntries.clear();
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            if (const double value = jacLinear[r * n + c]; value != 0.0 || std::isnan (value))
                linEntries.push_back ({(int)r, invColOrder[c], value});

    // Row ranges of linEntries (rows ascending), for the residual's per-row sums; sized by prepare.
    if (linRowStart.size() == n + 1)
    {
        std::fill (linRowStart.begin(), linRowStart.end(), (size_t)0);
        for (const auto& e : linEntries)
            ++linRowStart[(size_t)e.row + 1];
        for (size_t r = 0; r < n; ++r)
            linRowStart[r + 1] += linRowStart[r];
    }

    std::fill (constVec.begin(), constVec.end(), 0.0);

    // Coefficients of the fixed-node voltages: stamp with every history and unknown at zero and
    // one fixed node at 1 V.
    std::copy (x.begin(), x.end(), xScratch.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), nodeVoltageSaved.begin());
    std::copy (capacitors.begin(), capacitors.end(), linearCapacitorsSaved.begin());
    std::copy (inductors.begin(), inductors.end(), linearInductorsSaved.begin());
    for (auto& c : capacitors)
        c.vPrev = c.iPrev = 0.0;
    for (auto& l : inductors)
        l.fluxPrev = l.vPrev = 0.0;
    std::fill (x.begin(), x.end(), 0.0);

    sourceEntries.clear();
    for (size_t k = 1; k < nodeVoltage.size(); ++k)
    {
        if (!nodeFixed[k])
            continue;
        std::fill (nodeVoltage.begin(), nodeVoltage.end(), 0.0);
        nodeVoltage[k] = 1.0;
        std::fill (f.begin(), f.end(), 0.0);
        stampLinear();
        for (size_t i = 0; i < n; ++i)
            if (f[i] != 0.0)
                sourceEntries.push_back ({(int)i, (int)k, f[i]});
    }

    // The coefficients alone for the straight-line residual, which runs while the structure is
    // still its own; sized by prepare.
    if (linValues.size() >= linEntries.size() && sourceValues.size() >= sourceEntries.size())
    {
        for (size_t k = 0; k < linEntries.size(); ++k)
            linValues[k] = linEntries[k].value;
        for (size_t k = 0; k < sourceEntries.size(); ++k)
            sourceValues[k] = sourceEntries[k].value;
        residualStraightLine = residualKernelMatches();
    }
    else
    {
        residualStraightLine = false;
    }

    std::copy (xScratch.begin(), xScratch.end(), x.begin());
    std::copy (nodeVoltageSaved.begin(), nodeVoltageSaved.end(), nodeVoltage.begin());
    std::copy (linearCapacitorsSaved.begin(), linearCapacitorsSaved.end(), capacitors.begin());
    std::copy (linearInductorsSaved.begin(), linearInductorsSaved.end(), inductors.begin());
    updateConst();
    gatherLinearParts();
    gatherStageSources();
}

// The linear part of the compact solves into both pivot orders: jacLinear, or with switches
// folded, jacLinear plus their present conductances.
void CircuitSolver::gatherLinearParts() noexcept
{
    if (switchesFolded)
    {
        foldSwitches();
        return;
    }
    if (fixedLU.ready())
        fixedLU.gatherLinear (jacLinear.data());
    if (alternateLU.ready())
        alternateLU.gatherLinear (jacLinear.data());
    if (olderAlternateLU.ready())
        olderAlternateLU.gatherLinear (jacLinear.data());
}

// jacFolded = jacLinear with the switched conductances stamped on top, in the order the stamps
// would add them to the same entries, so every entry takes the same value as when stamped.
void CircuitSolver::foldSwitches() noexcept
{
    std::copy (jacLinear.begin(), jacLinear.end(), jacFolded.begin());
    Stamper st{*this, unknowns, jacFolded.data()};
    for (size_t i = 0; i < switchedResistors.size(); ++i)
    {
        const Res& r = resistors[(size_t)switchedResistors[i]];
        st.resistorConductance (r);
        foldedConductance[i] = r.g;
    }
    if (fixedLU.ready())
        fixedLU.gatherLinear (jacFolded.data());
    if (alternateLU.ready())
        alternateLU.gatherLinear (jacFolded.data());
    if (olderAlternateLU.ready())
        olderAlternateLU.gatherLinear (jacFolded.data());
}

// Folds again when a switch moved since the last fold (a circuit writes g directly).
void CircuitSolver::refoldMovedSwitches() noexcept
{
    if (!switchesFolded)
        return;
    for (size_t i = 0; i < switchedResistors.size(); ++i)
        if (resistors[(size_t)switchedResistors[i]].g != foldedConductance[i])
        {
            foldSwitches();
            return;
        }
}

// Switched resistors are folded only when none shares a matrix entry with a variable resistor
// that is not switched (stamped after the fold, it would change the order of the additions).
void CircuitSolver::chooseSwitchesToFold()
{
    switchedResistors.clear();
    switchesFolded = false;
    const size_t n = (size_t)unknowns;
    std::vector<std::uint8_t> written (n * n, 0);
    auto positions = [&] (const Res& r, auto&& visit)
    {
        const int a = nodeUnknown[(size_t)r.a], b = nodeUnknown[(size_t)r.b];
        for (const int row : {a, b})
            for (const int col : {a, b})
                if (row >= 0 && col >= 0)
                    visit ((size_t)row * n + (size_t)colOrder[(size_t)col]);
    };
    for (const int k : variableResistors)
        if (!resistors[(size_t)k].switched)
            positions (resistors[(size_t)k], [&] (size_t i) { written[i] = 1; });
    bool shared = false;
    for (const int k : variableResistors)
        if (resistors[(size_t)k].switched)
        {
            switchedResistors.push_back (k);
            positions (resistors[(size_t)k], [&] (size_t i) { shared = shared || written[i] != 0; });
        }
    if (shared)
        switchedResistors.clear();
    foldedConductance.assign (switchedResistors.size(), 0.0);
    jacFolded.assign (switchedResistors.empty() ? 0 : n * n, 0.0);
    switchesFolded = !switchedResistors.empty();
}

// The slot of each recorded matrix term in lu; a term the stamps skip goes to the spare slot.
void CircuitSolver::mapStampSlots (const FixedPivotLU& lu, std::vector<int>& stampSlots) noexcept
{
    const int* const slots = lu.slots();
    for (std::size_t k = 0; k < stampPositions.size(); ++k)
        stampSlots[k] = stampPositions[k] >= 0 ? slots[(std::size_t)stampPositions[k]] : lu.spareSlot();
}

//==============================================================================
// The histories from the accepted x, and constVec from them with updateConst()'s additions in its
// order (each capacitor's terminals taken from capacitorUnknowns).
void CircuitSolver::advanceHistory() noexcept
{
    Stamper st{*this, unknowns};
    std::fill (constVec.begin(), constVec.end(), 0.0);
    for (size_t k = 0; k < capacitors.size(); ++k)
    {
        Cap& c = capacitors[k];
        const int a = capacitorUnknowns[k][0], b = capacitorUnknowns[k][1];
        const double v = (a >= 0 ? x[(size_t)a] : nodeVoltage[(size_t)c.a])
                         - (b >= 0 ? x[(size_t)b] : nodeVoltage[(size_t)c.b]);
        c.iPrev = (v - c.vPrev) * c.geq - c.iPrev;
        c.vPrev = v;
        const double history = -c.geq * c.vPrev - c.iPrev;
        if (a >= 0)
            constVec[(size_t)a] += history;
        if (b >= 0)
            constVec[(size_t)b] -= history;
    }
    for (auto& l : inductors)
    {
        l.fluxPrev = inductorFlux (l, x[(size_t)l.branch]);
        l.vPrev = st.v (l.a) - st.v (l.b);
        if (l.iSat <= 0.0)
            constVec[(size_t)l.branch] += -halfStep * l.vPrev - l.fluxPrev;
    }
    for (auto& q : bjts)
    {
        if (q.model.tauF <= 0.0)
            continue;
        const double p = q.model.pnp ? -1.0 : 1.0;
        const double vbe = p * (st.v (q.b) - st.v (q.e));
        const double charge = q.model.tauF * q.model.is * (limexp (vbe) - 1.0);
        q.iqPrev = 2.0 * rate * (charge - q.qPrev) - q.iqPrev;
        q.qPrev = charge;
    }
}

void CircuitSolver::rememberJunctions() noexcept
{
    Stamper st{*this, unknowns};
    const size_t firstBjtJunction = diodes.size();
    for (size_t k = 0; k < diodes.size(); ++k)
        junctionLast[k] = (st.v (diodes[k].a) - st.v (diodes[k].b)) / diodes[k].n;
    for (size_t k = 0; k < bjts.size(); ++k)
    {
        const Bjt& q = bjts[k];
        const double p = q.model.pnp ? -1.0 : 1.0;
        junctionLast[firstBjtJunction + 2 * k] = p * (st.v (q.b) - st.v (q.e));
        junctionLast[firstBjtJunction + 2 * k + 1] = p * (st.v (q.b) - st.v (q.c));
    }
}

void CircuitSolver::startReactiveHistories() noexcept
{
    Stamper st{*this, unknowns};
    for (auto& c : capacitors)
    {
        c.vPrev = st.v (c.a) - st.v (c.b);
        c.iPrev = 0.0;
    }
    for (auto& l : inductors)
    {
        l.fluxPrev = inductorFlux (l, x[(size_t)l.branch]);
        l.vPrev = 0.0;
    }
}

void CircuitSolver::initHistory() noexcept
{
    startReactiveHistories();
    Stamper st{*this, unknowns};
    for (auto& q : bjts)
    {
        const double p = q.model.pnp ? -1.0 : 1.0;
        const double vbe = p * (st.v (q.b) - st.v (q.e));
        q.qPrev = q.model.tauF * q.model.is * (std::exp (std::min (vbe / vt, kneeArg)) - 1.0);
        q.iqPrev = 0.0;
    }
    if (!constVec.empty())
        updateConst();
}

void CircuitSolver::setCompanionRate (double companionRate) noexcept
{
    rate = companionRate;
    halfStep = 0.5 / companionRate;
    for (auto& c : capacitors)
        c.geq = 2.0 * c.c * companionRate;
}

void CircuitSolver::saveHistory() noexcept
{
    std::copy (capacitors.begin(), capacitors.end(), capacitorsSaved.begin());
    std::copy (inductors.begin(), inductors.end(), inductorsSaved.begin());
    std::copy (bjts.begin(), bjts.end(), bjtsSaved.begin());
}

void CircuitSolver::restoreHistory() noexcept
{
    std::copy (capacitorsSaved.begin(), capacitorsSaved.end(), capacitors.begin());
    std::copy (inductorsSaved.begin(), inductorsSaved.end(), inductors.begin());
    std::copy (bjtsSaved.begin(), bjtsSaved.end(), bjts.begin());
}

//==============================================================================
std::vector<int> CircuitSolver::residualSignature() const
{
    std::vector<int> sig{unknowns, (int)linEntries.size()};
    for (const auto& e : linEntries)
    {
        sig.push_back (e.row);
        sig.push_back (e.col);
    }
    sig.push_back ((int)sourceEntries.size());
    for (const auto& e : sourceEntries)
    {
        sig.push_back (e.row);
        sig.push_back (e.col);
    }
    return sig;
}

bool CircuitSolver::residualKernelMatches() const noexcept
{
    if (residualCode == nullptr || !linearReady)
        return false;
    const int* const sig = residualCode->signature;
    const size_t length = residualCode->signatureLength;
    const size_t needed = 3 + 2 * linEntries.size() + 2 * sourceEntries.size();
    if (length != needed || sig[0] != unknowns || sig[1] != (int)linEntries.size())
        return false;
    size_t at = 2;
    for (const auto& e : linEntries)
    {
        if (sig[at] != e.row || sig[at + 1] != e.col)
            return false;
        at += 2;
    }
    if (sig[at++] != (int)sourceEntries.size())
        return false;
    for (const auto& e : sourceEntries)
    {
        if (sig[at] != e.row || sig[at + 1] != e.col)
            return false;
        at += 2;
    }
    return true;
}

template <typename Visit>
void CircuitSolver::visitStampSignature (Visit&& visit) const
{
    const auto node = [&] (int k)
    {
        const int u = nodeUnknown[(size_t)k];
        visit (u >= 0 ? u : -1 - k);
    };
    visit (unknowns);
    visit ((int)variableResistors.size());
    for (const int k : variableResistors)
    {
        const Res& r = resistors[(size_t)k];
        visit (k);
        node (r.a);
        node (r.b);
        visit (switchesFolded && r.switched ? 1 : 0);
    }
    visit ((int)inductors.size());
    for (const auto& l : inductors)
    {
        visit (l.iSat > 0.0 ? 1 : 0);
        node (l.a);
        node (l.b);
        visit (l.branch);
    }
    visit ((int)diodes.size());
    for (const auto& d : diodes)
    {
        node (d.a);
        node (d.b);
    }
    visit ((int)transconductors.size());
    for (const auto& g : transconductors)
    {
        node (g.inP);
        node (g.inN);
        node (g.out);
    }
    visit ((int)clampLeaks.size());
    for (const auto& c : clampLeaks)
        node (c.node);
    visit ((int)buffers.size());
    for (const auto& b : buffers)
    {
        node (b.in);
        node (b.ref);
        node (b.out);
    }
    visit ((int)bjts.size());
    for (const auto& q : bjts)
    {
        node (q.c);
        node (q.b);
        node (q.e);
        visit (q.model.pnp ? 1 : 0);
        visit (q.model.tauF > 0.0 ? 1 : 0);
    }
}

std::vector<int> CircuitSolver::stampSignature() const
{
    std::vector<int> sig;
    visitStampSignature ([&sig] (int v) { sig.push_back (v); });
    return sig;
}

bool CircuitSolver::useStampKernel (const StampKernel& kernel) noexcept
{
    stampCode = nullptr;
    if (nodeUnknown.size() != nodeVoltage.size() || kernel.signature == nullptr)
        return false; // not numbered yet, or no generated code
    std::size_t at = 0;
    bool same = true;
    visitStampSignature (
        [&] (int v)
        {
            same = same && at < kernel.signatureLength && kernel.signature[at] == v;
            ++at;
        });
    if (!same || at != kernel.signatureLength)
        return false;
    stampCode = &kernel;
    return true;
}

bool CircuitSolver::useResidualKernel (const ResidualKernel& kernel) noexcept
{
    residualCode = &kernel;
    residualStraightLine = residualKernelMatches();
    if (!residualStraightLine)
        residualCode = nullptr;
    return residualStraightLine;
}
