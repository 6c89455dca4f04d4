#include "circuit/CircuitSolver.h"
#include "circuit/CircuitStamper.h"
#include "circuit/NewtonSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Preparation: the structural pattern, the fill-reducing column order, the operating-point search
// (conductance stepping, else pseudo-transient continuation) and the pivot orders.

using circuit_detail::Stamper;

void CircuitSolver::orderColumns()
{
    const size_t n = (size_t)unknowns;

    // Minimum degree on the symmetrised pattern; ties go to the lowest unknown.
    std::vector<std::vector<int>> neighbours (n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (b != a && (pattern[a * n + b] != 0 || pattern[b * n + a] != 0))
                neighbours[a].push_back ((int)b);

    std::vector<char> numbered (n, 0);
    std::vector<int> order;
    order.reserve (n);
    std::vector<int> open;
    for (size_t k = 0; k < n; ++k)
    {
        int best = -1;
        size_t bestDegree = 0;
        for (size_t a = 0; a < n; ++a)
        {
            if (numbered[a] != 0)
                continue;
            size_t degree = 0;
            for (const int b : neighbours[a])
                degree += numbered[(size_t)b] == 0 ? 1 : 0;
            if (best < 0 || degree < bestDegree)
            {
                best = (int)a;
                bestDegree = degree;
            }
        }
        numbered[(size_t)best] = 1;
        order.push_back (best);

        open.clear();
        for (const int b : neighbours[(size_t)best])
            if (numbered[(size_t)b] == 0)
                open.push_back (b);
        for (const int a : open)
            for (const int b : open)
            {
                auto& list = neighbours[(size_t)a];
                if (a != b && std::find (list.begin(), list.end(), b) == list.end())
                    list.push_back (b);
            }
    }

    for (size_t k = 0; k < n; ++k)
        colOrder[(size_t)order[k]] = (int)k;

    std::vector<std::uint8_t> moved (n * n, 0);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            moved[r * n + (size_t)colOrder[c]] = pattern[r * n + c];
    pattern = std::move (moved);
}

bool CircuitSolver::findOperatingPoint()
{
    std::fill (x.begin(), x.end(), 0.0);
    sparseReady = linearReady = false;
    dcMode = true;
    for (const double g : {1e-3, 1e-5, 1e-7, 1e-9, 1e-12})
    {
        gmin = g;
        if (!newton (newton_settings::conductanceStage))
            return false;
    }
    return true;
}

// Pseudo-transient continuation: ramps every fixed node from 0 V to its value over 50 ms and
// integrates with backward-Euler companions and an adaptive time step until t = 6 s, then polishes
// the result as an operating point.
bool CircuitSolver::pseudoTransient()
{
    const double designRate = rate;
    const std::vector<double> kept = nodeVoltage;

    dcMode = false;
    std::fill (x.begin(), x.end(), 0.0);
    std::fill (nodeVoltage.begin(), nodeVoltage.end(), 0.0);
    for (auto& c : capacitors)
        c.vPrev = c.iPrev = 0.0;
    for (auto& l : inductors)
        l.fluxPrev = l.vPrev = 0.0;
    for (auto& q : bjts)
        q.qPrev = q.iqPrev = 0.0;
    gmin = 1e-12;

    double t = 0.0, dt = 1e-6;
    int attempts = 0;
    bool reachedEnd = true;
    std::vector<double> backup (x.size());
    Stamper st{*this, unknowns};

    while (t < 6.0)
    {
        if (attempts == 40000)
            break;

        backup = x;
        const double tNext = t + dt;
        const double ramp = std::min (tNext / 0.05, 1.0);
        for (size_t k = 0; k < nodeVoltage.size(); ++k)
            nodeVoltage[k] = kept[k] * ramp;
        rate = 0.5 / dt;
        halfStep = dt;
        for (auto& c : capacitors)
            c.geq = c.c / dt;
        ++attempts;

        if (newton (newton_settings::pseudoTransientStep))
        {
            // The charge history follows limexp here (initHistory clamps the exponent instead).
            startReactiveHistories();
            for (auto& q : bjts)
            {
                const double p = q.model.pnp ? -1.0 : 1.0;
                q.qPrev = q.model.tauF * q.model.is * (limexp (p * (st.v (q.b) - st.v (q.e))) - 1.0);
                q.iqPrev = 0.0;
            }
            dt = std::min (1.4 * dt, 0.02);
            t = tNext;
        }
        else
        {
            x = backup;
            dt = 0.5 * dt;
            if (dt < 1e-13)
            {
                reachedEnd = false;
                break;
            }
        }
    }

    nodeVoltage = kept;
    setCompanionRate (designRate);

    if (!reachedEnd)
        return false;

    // The polish must converge to a finite operating point for the search to count.
    dcMode = true;
    gmin = 1e-12;
    const bool polished = newton (newton_settings::pseudoTransientPolish);
    return polished && std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); });
}

// The fixed pivot order: partial pivoting at the operating point with every transconductor taken
// as saturated (its slope entries written as 0). A transconductor's slope vanishes whenever its
// op-amp slews or clips, so an order that pivots on one is rejected exactly where the circuit is
// driven; the entries it cannot use are left to other rows. That order is taken when the true
// matrix at the operating point passes its pivot test, else the plain partial-pivoting order.
// Sets pivotRow and the dense schedule; false when neither solve finds pivots.
bool CircuitSolver::choosePivotOrder()
{
    saturatedTransconductors = !transconductors.empty();
    assembleCurrent();
    const bool saturatedOrder = saturatedTransconductors && solveDynamic();
    saturatedTransconductors = false;
    if (saturatedOrder)
    {
        pivotRow = dynRowOrder;
        FixedPivotLU::buildDenseSchedule (unknowns, pivotRow.data(), pattern.data(), upperCols, upperStart,
                                          upperEnd, elimStart, elimRows);
        assembleCurrent();
        if (factorFixed())
            return true;
    }
    assembleCurrent();
    if (!solveDynamic())
        return false;
    pivotRow = dynRowOrder;
    FixedPivotLU::buildDenseSchedule (unknowns, pivotRow.data(), pattern.data(), upperCols, upperStart,
                                      upperEnd, elimStart, elimRows);
    return true;
}

bool CircuitSolver::prepare (double designRate)
{
    // 1. Companions at the design rate.
    setCompanionRate (designRate);

    // 2. Unknowns, working vectors and the scratch storage of step() and restoreDc().
    numberUnknowns();
    const size_t n = (size_t)unknowns;
    capacitorUnknowns.clear();
    for (const auto& c : capacitors)
        capacitorUnknowns.push_back ({nodeUnknown[(size_t)c.a], nodeUnknown[(size_t)c.b]});
    const size_t nodes = nodeVoltage.size();
    x.assign (n, 0.0);
    junctionCrit.clear();
    for (const auto& d : diodes)
        junctionCrit.push_back (junctionCritical (d.is / d.n)); // in units of the voltage / n
    for (const auto& q : bjts)
        junctionCrit.insert (junctionCrit.end(), 2, junctionCritical (q.model.is));
    junctionLast.assign (junctionCrit.size(), 0.0);
    junctionNow.assign (junctionCrit.size(), 0.0);
    steppingSample = false;
    lastStep.assign (n, 0.0);
    f.assign (n, 0.0);
    dx.assign (n, 0.0);
    rhs.assign (n, 0.0);
    sol.assign (n, 0.0);
    correction.assign (n, 0.0);
    stepKept.assign (n, 0.0);
    xSaved.assign (n, 0.0);
    xDc.assign (n, 0.0);
    xScratch.assign (n, 0.0);
    constVec.clear();
    dynRowOrder.assign (n, 0);
    dynStart.assign (n, 0);
    dynEnd.assign (n, 0);
    dynNz.assign (n * n, 0);
    jac.assign (n * n, 0.0);
    jacLinear.assign (n * n, 0.0);
    colOrder.resize (n);
    for (size_t i = 0; i < n; ++i)
        colOrder[i] = (int)i;
    invColOrder.assign (n, 0);
    linRowStart.assign (n + 1, 0);
    pattern.assign (n * n, 0);
    prevFixed.assign (nodes, 0.0);
    targetFixed.assign (nodes, 0.0);
    stageStart.assign (nodes, 0.0);
    stageEnd.assign (nodes, 0.0);
    nodeVoltageSaved.assign (nodes, 0.0);
    capacitorsSaved = capacitors;
    inductorsSaved = inductors;
    bjtsSaved = bjts;
    linearCapacitorsSaved = capacitors;
    linearInductorsSaved = inductors;
    linEntries.clear();
    linEntries.reserve (n * n);
    sourceEntries.clear();
    sourceEntries.reserve (n * nodes);
    linValues.assign (n * n, 0.0);
    sourceValues.assign (n * nodes, 0.0);
    residualCode = nullptr;
    residualStraightLine = false;
    stampCode = nullptr;
    sparseReady = linearReady = false;
    switchesFolded = false;
    switchedResistors.clear();
    fixedLU.clear();
    alternateLU.clear();
    olderAlternateLU.clear();

    // 3. Structural pattern at a point where no derivative vanishes by accident.
    for (size_t i = 0; i < n; ++i)
        x[i] = 0.4 + 0.1 * std::sin (1.7 * (double)i + 0.3);
    for (const bool mode : {true, false})
    {
        dcMode = mode;
        std::fill (f.begin(), f.end(), 0.0);
        std::fill (jac.begin(), jac.end(), 0.0);
        stampLinear();
        stampNonlinear();
        for (size_t i = 0; i < n * n; ++i)
            if (jac[i] != 0.0)
                pattern[i] = 1;
    }
    dcMode = false;

    // 4. Fill-reducing column order.
    orderColumns();

    // 5./6. Operating point: conductance stepping, else pseudo-transient continuation.
    bool found = findOperatingPoint();
    if (!found)
        found = pseudoTransient();
    if (!std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); }))
        std::fill (x.begin(), x.end(), 0.0); // keep a failed solver steppable

    // 7. Linear precomputation and histories at the design rate.
    dcMode = false;
    gmin = 1e-12;
    xDc = x;
    prevFixed = nodeVoltage;
    rate = designRate;
    constVec.assign (n, 0.0);
    buildLinear();
    linearReady = true;
    initHistory();
    sparseReady = false;

    // 8. Pivot order from one partial-pivoting solve at the operating point.
    if (choosePivotOrder())
    {
        sparseReady = true;
        // Compact schedules: the fixed order, and room for an alternate order with four times
        // its updates. Outside the positions the nonlinear stamps write, the matrix is the same in
        // every iteration (which positions they write depends on the netlist only).
        chooseSwitchesToFold();
        changingPositions.assign (n * n, 0);
        // The matrix terms of the compact path come in the same order in every iteration (which
        // terms a stamp writes depends on the netlist only), so each takes its slot from a list.
        const std::size_t termBound = 4 * resistors.size() + 5 * inductors.size() + 4 * diodes.size()
                                      + 2 * transconductors.size() + clampLeaks.size() + 3 * buffers.size()
                                      + 13 * bjts.size();
        stampPositions.assign (termBound, -1);
        stampPositions.resize (stampNonlinearInto (jac.data(), nullptr, changingPositions.data(), nullptr,
                                                   stampPositions.data()));
        pairStampSlots.clear();
        stampTerms.assign (stampPositions.size(), 0.0);
        xStamped.assign (n, 0.0);
        stampedAtX = false;
        fixedStampSlots.assign (stampPositions.size(), 0);
        alternateStampSlots.assign (stampPositions.size(), 0);
        olderAlternateStampSlots.assign (stampPositions.size(), 0);
        fixedLU.setChangingPositions (unknowns, changingPositions.data());
        alternateLU.setChangingPositions (unknowns, changingPositions.data());
        olderAlternateLU.setChangingPositions (unknowns, changingPositions.data());
        if (fixedLU.build (unknowns, pivotRow.data(), pattern.data(), 0))
        {
            // The compact solves give their solutions by unknown.
            fixedLU.setSolutionOrder (invColOrder.data());
            gatherLinearParts();
            mapStampSlots (fixedLU, fixedStampSlots);
            pairStampSlots.resize (fixedStampSlots.size());
            for (std::size_t k = 0; k < fixedStampSlots.size(); ++k)
                pairStampSlots[k] = 2 * fixedStampSlots[k];
            alternateLU.reserve (unknowns, std::max (4 * fixedLU.updateCount(), n * n));
            olderAlternateLU.reserve (unknowns, std::max (4 * fixedLU.updateCount(), n * n));
            alternateLU.setSolutionOrder (invColOrder.data());
            olderAlternateLU.setSolutionOrder (invColOrder.data());
        }
    }

    findOpAmpStages();
    lastFactors = Factors::none;
    return found;
}

// The op-amp stages: every transconductor into a free node that carries a clamp leak and drives a
// buffer (the first of each); the stage's output row settles with it when no other element with a
// stamp of its own (a nonlinear element or a variable resistor) has a terminal at the output.
void CircuitSolver::findOpAmpStages()
{
    opAmpStages.clear();
    for (size_t k = 0; k < transconductors.size(); ++k)
    {
        const int node = transconductors[k].out;
        const auto leak = std::find_if (clampLeaks.begin(), clampLeaks.end(),
                                        [node] (const Leak& c) { return c.node == node; });
        const auto buffer =
            std::find_if (buffers.begin(), buffers.end(), [node] (const Buf& b) { return b.in == node; });
        if (nodeUnknown[(size_t)node] < 0 || leak == clampLeaks.end() || buffer == buffers.end())
            continue;
        OpAmpStage stage;
        stage.transconductor = (int)k;
        stage.leak = (int)(leak - clampLeaks.begin());
        stage.buffer = (int)(buffer - buffers.begin());
        stage.internal.unknown = nodeUnknown[(size_t)node];

        const int out = buffer->out;
        bool alone = true;
        const auto clear = [&] (std::initializer_list<int> terminals)
        {
            for (const int t : terminals)
                alone = alone && t != out;
        };
        for (const int r : variableResistors)
            clear ({resistors[(size_t)r].a, resistors[(size_t)r].b});
        for (const auto& l : inductors)
            if (l.iSat > 0.0)
                clear ({l.a, l.b});
        for (const auto& d : diodes)
            clear ({d.a, d.b});
        for (const auto& g : transconductors)
            clear ({g.out});
        for (const auto& c : clampLeaks)
            clear ({c.node});
        for (const auto& b : buffers)
            if (&b != &*buffer)
                clear ({b.out});
        for (const auto& q : bjts)
            clear ({q.c, q.b, q.e});
        if (alone)
            stage.output.unknown = nodeUnknown[(size_t)out];
        opAmpStages.push_back (stage);
    }
    modelClamp.assign (transconductors.size(), 0);
    modelLeakClamp.assign (clampLeaks.size(), 0);
    modelBufferAt.assign (buffers.size(), 0.0);
    stageSources.clear();
    stageSources.reserve (sourceEntries.capacity());
    gatherStageSources();
}

// The fixed-node couplings of each op-amp stage's rows, from the present sourceEntries; within the
// storage findOpAmpStages() reserved.
void CircuitSolver::gatherStageSources() noexcept
{
    stageSources.clear();
    for (auto& stage : opAmpStages)
        for (StageRow* row : {&stage.internal, &stage.output})
        {
            row->sourcesBegin = stageSources.size();
            for (std::size_t k = 0; k < sourceEntries.size() && stageSources.size() < stageSources.capacity();
                 ++k)
                if (row->unknown >= 0 && sourceEntries[k].row == row->unknown)
                    stageSources.push_back (k);
            row->sourcesEnd = stageSources.size();
        }
}
