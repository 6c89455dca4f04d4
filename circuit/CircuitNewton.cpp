#include "circuit/CircuitSolver.h"
#include "circuit/DeviceStamps.h"
#include "circuit/NewtonSettings.h"
#include "numerics/Double2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

// The damped Newton iteration and its linear solves, one sample's step with its recovery (source
// stepping, sub-steps, the hold and the restart), and the paired step of two twins.

namespace
{
constexpr int failStreakRestart = 200;             // held samples before a restart from the operating point
constexpr int subStepCounts[] = {2, 4, 8, 16, 32}; // time-step divisions tried before a sample is held

// The largest |v[i]| over [begin, end) and whether every v[i] is finite, eight entries at a time
// in four independent maxima (the largest magnitude does not depend on the order).
struct Magnitude
{
    double largest;
    bool finite;
};

Magnitude largestMagnitude (const double* v, std::size_t begin, std::size_t end) noexcept
{
    using dsp::Double2;
    const Double2 infinity = Double2::broadcast (std::numeric_limits<double>::infinity());
    Double2 m0 = Double2::broadcast (0.0), m1 = m0, m2 = m0, m3 = m0;
    Double2 finite = lessThan (m0, infinity); // every bit set
    std::size_t i = begin;
    for (; i + 8 <= end; i += 8)
    {
        const Double2 a0 = abs (Double2::load (v + i)), a1 = abs (Double2::load (v + i + 2));
        const Double2 a2 = abs (Double2::load (v + i + 4)), a3 = abs (Double2::load (v + i + 6));
        // false for infinities and NaN
        finite = bitAnd (finite, bitAnd (bitAnd (lessThan (a0, infinity), lessThan (a1, infinity)),
                                         bitAnd (lessThan (a2, infinity), lessThan (a3, infinity))));
        m0 = max (m0, a0);
        m1 = max (m1, a1);
        m2 = max (m2, a2);
        m3 = max (m3, a3);
    }
    for (; i + 2 <= end; i += 2)
    {
        const Double2 a = abs (Double2::load (v + i));
        finite = bitAnd (finite, lessThan (a, infinity));
        m0 = max (m0, a);
    }
    const Double2 largest = max (max (m0, m1), max (m2, m3));
    Magnitude m{std::max (largest.lane0(), largest.lane1()), allLanes (finite)};
    if (i < end)
    {
        const double a = std::abs (v[i]);
        m.finite = m.finite && a < std::numeric_limits<double>::infinity();
        m.largest = std::max (m.largest, a);
    }
    return m;
}

// Identities of paired solves, unique within the process; lock-free.
std::uint64_t nextPairToken() noexcept
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add (1, std::memory_order_relaxed) + 1;
}
} // namespace

bool CircuitSolver::compactReady() const noexcept
{
    return sparseReady && linearReady && !dcMode && fixedLU.ready();
}

// f and the matrix of the present x (into lu's slots), then the solve into dx.
bool CircuitSolver::solveCompact (FixedPivotLU& lu, const std::vector<int>& stampSlots) noexcept
{
    if (stampsAtPresentX())
    {
        // The last correction evaluated this x: its residual and matrix terms.
        stampedAtX = false;
        lu.refresh();
        addStampTerms (lu.values(), stampSlots.data());
    }
    else
    {
        assembleResidual();
        lu.refresh();
        stampNonlinearInto (lu.values(), nullptr, nullptr, stampSlots.data());
    }
    return lu.solve (f.data(), dx.data());
}

// One Newton linear solve at the present x: assemble and solve jac dx = -f. With the fixed pivot
// order rejected, the alternate order is tried before partial pivoting, and a successful
// partial-pivoting solve leaves its row order as the new alternate.
bool CircuitSolver::solveIteration() noexcept
{
    lastFactors = Factors::none;
    if (!compactReady())
    {
        assembleCurrent();
        return sparseReady ? solveSparse() : solveDynamic();
    }

    if (fixedRejected && alternateLU.ready())
    {
        // The fixed order failed earlier in this sample: the newest alternate first.
        if (solveCompact (alternateLU, alternateStampSlots))
        {
            ++counts.alternateSolves;
            lastFactors = Factors::alternate;
            return true;
        }
        fixedRejected = false;
    }
    if (solveCompact (fixedLU, fixedStampSlots))
    {
        lastFactors = Factors::fixed;
        return true;
    }
    fixedRejected = true;
    return solveRejected();
}

// The iteration whose fixed-order solve was rejected: the alternate orders are tried, the newest
// first, then partial pivoting, whose row order replaces the older alternate (and becomes the
// newest). Two alternates serve a circuit whose clipping moves between two regimes without a
// rebuild at every change.
bool CircuitSolver::solveRejected() noexcept
{
    ++counts.sparseFallbacks;

    if (alternateLU.ready() && solveCompact (alternateLU, alternateStampSlots))
    {
        ++counts.alternateSolves;
        lastFactors = Factors::alternate;
        return true;
    }
    if (olderAlternateLU.ready() && solveCompact (olderAlternateLU, olderAlternateStampSlots))
    {
        ++counts.alternateSolves;
        lastFactors = Factors::olderAlternate;
        return true;
    }

    lastFactors = Factors::none;
    assembleCurrent();
    if (!solveDynamic())
        return false;

    std::swap (alternateLU, olderAlternateLU);
    std::swap (alternateStampSlots, olderAlternateStampSlots);
    if (alternateLU.rebuild (dynRowOrder.data(), pattern.data()))
    {
        alternateLU.gatherLinear (compactLinear());
        mapStampSlots (alternateLU, alternateStampSlots);
        ++counts.alternateBuilds;
    }
    return true;
}

// solveIteration() of both twins, with one paired fixed-order solve.
void CircuitSolver::solveIterationPair (CircuitSolver& a, CircuitSolver& b, bool& solvedA,
                                        bool& solvedB) noexcept
{
    if (a.fixedRejected || b.fixedRejected)
    {
        // A lane on its alternate order solves alone, as in step().
        solvedA = a.solveIteration();
        solvedB = b.solveIteration();
        return;
    }
    // A lane whose last correction evaluated its present x takes that evaluation.
    const bool keptA = a.stampsAtPresentX(), keptB = b.stampsAtPresentX();
    a.stampedAtX = b.stampedAtX = false;
    if (!keptA)
        a.assembleResidual();
    if (!keptB)
        b.assembleResidual();
    a.fixedLU.refreshPair (b.fixedLU);
    double* const matrix = a.fixedLU.pairValues();
    if (keptA)
        a.addStampTerms (matrix, a.pairStampSlots.data());
    else
        a.stampNonlinearInto (matrix, nullptr, nullptr, a.pairStampSlots.data());
    if (keptB)
        b.addStampTerms (matrix + 1, b.pairStampSlots.data());
    else
        b.stampNonlinearInto (matrix + 1, nullptr, nullptr, b.pairStampSlots.data());
    a.fixedLU.solvePair (b.fixedLU, a.f.data(), a.dx.data(), solvedA, b.f.data(), b.dx.data(), solvedB);
    a.pairToken = b.pairToken = nextPairToken();
    a.lastFactors = Factors::pairLane0;
    b.lastFactors = Factors::pairLane1;

    for (CircuitSolver* s : {&a, &b})
    {
        bool& solved = s == &a ? solvedA : solvedB;
        if (!solved)
        {
            s->fixedRejected = true;
            solved = s->solveRejected();
        }
    }
}

bool CircuitSolver::solveDynamic() noexcept
{
    if (!FixedPivotLU::solveDensePartialPivoting (unknowns, jac.data(), f.data(), rhs.data(),
                                                  dynRowOrder.data(), dynStart.data(), dynEnd.data(),
                                                  dynNz.data(), sol.data()))
        return false;
    takeStepFromSolution();
    return true;
}

bool CircuitSolver::factorFixed() noexcept
{
    if (!FixedPivotLU::solveDenseFixed (unknowns, jac.data(), f.data(), rhs.data(), pivotRow.data(),
                                        upperStart.data(), upperEnd.data(), upperCols.data(),
                                        elimStart.data(), elimRows.data(), sol.data()))
        return false;
    takeStepFromSolution();
    return true;
}

// dx in unknown order from sol in column positions.
void CircuitSolver::takeStepFromSolution() noexcept
{
    const size_t n = (size_t)unknowns;
    for (size_t u = 0; u < n; ++u)
        dx[u] = sol[(size_t)colOrder[u]];
}

bool CircuitSolver::solveSparse() noexcept
{
    if (factorFixed())
        return true;
    ++counts.sparseFallbacks;
    assembleCurrent(); // the rejected elimination has overwritten jac
    return solveDynamic();
}

bool CircuitSolver::newton (const NewtonSettings& settings, bool keepJunctions) noexcept
{
    return newton (settings.maxIterations, settings.tolerance, settings.maxStep, keepJunctions);
}

void CircuitSolver::beginSolve (bool keepJunctions) noexcept
{
    stampedAtX = false;
    // The switches move only between solves (a circuit writes their conductances).
    if (compactReady())
        refoldMovedSwitches();
    lastStepMax = 0.0;
    if (steppingSample && !keepJunctions)
        rememberJunctions();
}

bool CircuitSolver::newton (int maxIter, double tol, double maxStep, bool keepJunctions) noexcept
{
    beginSolve (keepJunctions);
    for (int iter = 0; iter < maxIter; ++iter)
    {
        ++counts.newtonIterations;
        const NewtonStep result = applyNewtonStep (solveIteration(), tol, maxStep);
        if (result != NewtonStep::going)
            return result == NewtonStep::converged;
    }
    return false;
}

// The update of one Newton iteration from its solve into dx.
CircuitSolver::NewtonStep CircuitSolver::applyNewtonStep (bool solved, double tol, double maxStep) noexcept
{
    if (!solved)
        return NewtonStep::failed;

    const size_t n = (size_t)unknowns;
    const size_t nv = (size_t)voltageUnknowns;

    // The largest voltage and branch steps, and finiteness: a NaN would drop out of every
    // maximum and read as converged.
    const double* const d = dx.data();
    const Magnitude voltages = largestMagnitude (d, 0, nv), branches = largestMagnitude (d, nv, n);
    if (!voltages.finite || !branches.finite)
        return NewtonStep::failed;
    const double vmax = voltages.largest, imax = branches.largest;

    const double limit = dcMode ? newton_settings::dcStepLimit : maxStep;
    double scale = vmax > limit ? limit / vmax : 1.0;
    double* const xs = x.data();
    if (steppingSample && scale < 1.0 && opAmpStageSolving && takeModelStep())
        return NewtonStep::going;
    if (!steppingSample)
    {
        for (size_t i = 0; i < n; ++i)
            xs[i] += scale * d[i];
        if (scale == 1.0 && vmax < tol && imax < 0.01 * tol)
            return NewtonStep::converged;
        return NewtonStep::going;
    }

    // A step that turns back against the previous one without having shrunk to half of it is
    // halved: clipped steps that would otherwise cycle between two or four points settle.
    if (lastStepMax > 0.0 && scale * vmax > 0.5 * lastStepMax)
    {
        double turn = 0.0;
        for (size_t i = 0; i < nv; ++i)
            turn += d[i] * lastStep[i];
        if (turn < 0.0)
            scale *= 0.5;
    }

    // An iteration that evaluated a junction at a limited voltage solved another system than
    // the sample's: it never counts as converged.
    const bool limited = junctionsLimited;
    std::copy (junctionNow.begin(), junctionNow.end(), junctionLast.begin());

    for (size_t i = 0; i < n; ++i)
        xs[i] += scale * d[i];

    if (scale < 1.0 && !limited)
    {
        // Damped step: natural monotonicity test with the present factors. The simplified
        // correction at the new x (the present factors applied to its residual) must be shorter
        // than (1 - scale/4) times the full step; otherwise the step is halved, up to four times.
        for (int halvings = 0; halvings < newton_settings::monotonicityHalvings; ++halvings)
        {
            if (!correctionAtPresentX())
                break;
            if (correctionVoltageMax() <= (1.0 - 0.25 * scale) * vmax)
                break;
            const double half = 0.5 * scale;
            for (size_t i = 0; i < n; ++i)
                xs[i] -= half * d[i];
            scale = half;
            ++counts.monotonicityHalvings;
        }
    }
    else if (!limited && vmax < newton_settings::chordBelow && vmax >= tol)
    {
        // The step was small: simplified (chord) steps with the present factors go on without a
        // new factorisation while each shrinks to at most a quarter of the step before it and
        // evaluates no junction at a limited voltage; the first one below the tolerance (and the
        // branch tolerance) is the converged iteration. Otherwise the next iteration factorises
        // afresh from where the chord steps left x.
        double previous = vmax;
        for (int k = 0; k < newton_settings::chordSteps; ++k)
        {
            if (!correctionAtPresentX() || junctionsLimited)
                break;
            const double cv = correctionVoltageMax(), ci = correctionBranchMax();
            if (!(cv <= 0.25 * previous))
                break;
            const double* const c = correction.data();
            for (size_t u = 0; u < n; ++u)
                xs[u] += c[u];
            ++counts.chordSteps;
            if (cv < tol && ci < 0.01 * tol)
            {
                lastStepMax = 0.0;
                return NewtonStep::converged;
            }
            previous = cv;
        }
    }
    for (size_t i = 0; i < nv; ++i)
        lastStep[i] = scale * d[i];
    lastStepMax = scale * vmax;

    if (scale == 1.0 && vmax < tol && imax < 0.01 * tol && !limited)
        return NewtonStep::converged;
    return NewtonStep::going;
}

// A first attempt's Newton iteration whose step the step limit scaled down: an op-amp model step
// from the present x in its place (see setOpAmpStageSolving()), its evaluation taken as the
// iteration's. False, with x and dx as they were, when the sample has no model step left or the
// model's solve fails; the factors of the iteration are then not at hand if the model step
// overwrote them.
bool CircuitSolver::takeModelStep() noexcept
{
    if (modelStepsLeft <= 0 || opAmpStages.empty())
        return false;
    // The model's evaluations at x repeat the iteration's junction limits; its solves overwrite
    // f, dx and the fixed order's working matrix.
    std::copy (dx.begin(), dx.end(), stepKept.begin());
    if (lastFactors == Factors::fixed)
        lastFactors = Factors::none;
    if (!stepOpAmpModel())
    {
        std::copy (stepKept.begin(), stepKept.end(), dx.begin());
        return false;
    }
    ++counts.modelSteps;
    std::copy (junctionNow.begin(), junctionNow.end(), junctionLast.begin());
    lastFactors = Factors::none;
    lastStepMax = 0.0;
    return true;
}

// The residual at the present x (present inputs, histories and junction limits) solved with the
// factors of the last Newton solve, into correction by unknown; false when those factors are not
// at hand. Allocates nothing.
bool CircuitSolver::correctionAtPresentX() noexcept
{
    const FixedPivotLU* holder = nullptr;
    int pairLane = -1;
    if (!lastFactorsAtHand (pairTwin, holder, pairLane))
        return false;
    assembleResidual();
    if (!stampResidualKeepingTerms())
        stampNonlinearInto (nullptr, nullptr, nullptr, fixedStampSlots.data());
    if (pairLane < 0)
        holder->resolve (f.data(), rhs.data(), correction.data());
    else
        holder->resolvePairLane (fixedLU, pairLane, f.data(), rhs.data(), correction.data());
    return true;
}

// Largest node and branch entry of the correction; NaN reads as infinite.
double CircuitSolver::correctionVoltageMax() const noexcept
{
    const Magnitude m = largestMagnitude (correction.data(), 0, (size_t)voltageUnknowns);
    return m.finite ? m.largest : std::numeric_limits<double>::infinity();
}

double CircuitSolver::correctionBranchMax() const noexcept
{
    const Magnitude m = largestMagnitude (correction.data(), (size_t)voltageUnknowns, (size_t)unknowns);
    return m.finite ? m.largest : std::numeric_limits<double>::infinity();
}

// Where the factors of the last Newton solve are: holder, and the lane of a paired solve (-1 for
// a solve alone). False when they are not at hand (a dense solve, a restart, lane 1 of a pair
// solved without its twin).
bool CircuitSolver::lastFactorsAtHand (const CircuitSolver* twin, const FixedPivotLU*& holder,
                                       int& pairLane) const noexcept
{
    holder = nullptr;
    pairLane = -1;
    if (lastFactors == Factors::none || !compactReady())
        return false;
    switch (lastFactors)
    {
        case Factors::fixed:
            holder = &fixedLU;
            break;
        case Factors::alternate:
            holder = &alternateLU;
            break;
        case Factors::olderAlternate:
            holder = &olderAlternateLU;
            break;
        case Factors::pairLane0:
            holder = &fixedLU;
            pairLane = 0;
            break;
        case Factors::pairLane1:
            if (twin != nullptr && twin->pairToken == pairToken)
                holder = &twin->fixedLU;
            pairLane = 1;
            break;
        case Factors::none:
            break;
    }
    return holder != nullptr && holder->ready();
}

void CircuitSolver::takeFactorsFromTwin (const CircuitSolver& twin) noexcept
{
    const FixedPivotLU* holder = nullptr;
    int pairLane = -1;
    if (lastFactors != Factors::pairLane1 || !lastFactorsAtHand (&twin, holder, pairLane)
        || !fixedLU.sameSchedule (*holder))
        return;
    fixedLU.takePairLane (*holder, pairLane);
    lastFactors = Factors::fixed;
}

void CircuitSolver::restartFromOperatingPoint() noexcept
{
    lastFactors = Factors::none;
    std::copy (xDc.begin(), xDc.end(), x.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
    initHistory();
}

void CircuitSolver::restoreDc (double sampleRate) noexcept
{
    lastFactors = Factors::none;
    setCompanionRate (sampleRate);
    buildLinear();
    std::copy (xDc.begin(), xDc.end(), x.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
    initHistory();
}

// Walks the fixed nodes from `from` to `to` in eight equal stages, solving each; stops at the
// first stage that does not converge. Leaves nodeVoltage at the last stage tried.
bool CircuitSolver::sourceStep (const std::vector<double>& from, const std::vector<double>& to) noexcept
{
    const size_t nodes = nodeVoltage.size();
    for (int i = 1; i <= 8; ++i)
    {
        const double share = (double)i * 0.125;
        for (size_t k = 0; k < nodes; ++k)
            nodeVoltage[k] = from[k] + (to[k] - from[k]) * share;
        if (!newton (newton_settings::sourceStage))
            return false;
    }
    return true;
}

// Solves the sample as k trapezoidal steps of dt/k, the fixed nodes moving linearly from
// prevFixed to targetFixed. Each sub-step starts from the consistent state of the one before and
// tries a plain Newton solve, then a damped one (1 V steps), then source stepping over the
// sub-step; it advances the histories at dt/k. The compact solves run on the linear part rebuilt
// at dt/k (and rebuilt at dt again at the end); without them it stamps fully. Returns with the
// companions back at dt and nodeVoltage = targetFixed.
bool CircuitSolver::solveSubSteps (int k) noexcept
{
    const double baseRate = rate;
    const bool linearWas = linearReady;
    const bool compact = compactReady();
    const size_t nodes = nodeVoltage.size();
    setCompanionRate (baseRate * (double)k);
    if (compact)
        buildLinear(); // the compact solves' linear part at dt/k
    else
        linearReady = false;

    bool ok = true;
    for (int s = 1; s <= k && ok; ++s)
    {
        ++counts.subSteps;
        const double from = (double)(s - 1) / (double)k;
        const double to = (double)s / (double)k;
        for (size_t node = 0; node < nodes; ++node)
        {
            const double span = targetFixed[node] - prevFixed[node];
            stageStart[node] = prevFixed[node] + span * from;
            stageEnd[node] = prevFixed[node] + span * to;
        }

        std::copy (x.begin(), x.end(), xScratch.begin());
        std::copy (stageEnd.begin(), stageEnd.end(), nodeVoltage.begin());
        ok = newton (newton_settings::subStep);
        if (!ok)
        {
            std::copy (xScratch.begin(), xScratch.end(), x.begin());
            ok = newton (newton_settings::subStepDamped);
        }
        if (!ok)
        {
            std::copy (xScratch.begin(), xScratch.end(), x.begin());
            ok = sourceStep (stageStart, stageEnd);
        }
        ok = ok && std::isfinite (x[0]);
        if (ok)
            advanceHistory();
    }

    setCompanionRate (baseRate);
    if (compact)
        buildLinear();
    linearReady = linearWas;
    // The factors of the last iteration belong to the matrix at dt/k.
    lastFactors = Factors::none;
    std::copy (targetFixed.begin(), targetFixed.end(), nodeVoltage.begin());
    return ok;
}

void CircuitSolver::step() noexcept
{
    if (prevFixed.size() != nodeVoltage.size())
        return; // not prepared
    if (unknowns == 0)
    {
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        return;
    }

    std::copy (x.begin(), x.end(), xSaved.begin());
    fixedRejected = false;
    steppingSample = true;
    rememberJunctions();
    chooseStart (nullptr);
    finishStep (newton (newton_settings::firstAttempt, true));
    steppingSample = false;
}

// The first attempt's start: an op-amp model step (always, or at a transition), the prediction,
// or the previous solution as it is; then the stages at their clamps settled.
void CircuitSolver::chooseStart (const CircuitSolver* twin) noexcept
{
    modelStepsLeft = newton_settings::modelSteps;
    if (opAmpModelStart)
    {
        lastFactors = Factors::none;
        if (stepOpAmpModel())
            ++counts.modelStarts;
    }
    else if (const double vmax = predictStep (twin); vmax >= 0.0)
    {
        const double limit = newton_settings::firstAttempt.maxStep;
        const double scale = vmax > limit ? limit / vmax : 1.0;
        const bool transition = opAmpStageSolving && !opAmpStages.empty()
                                && (vmax >= newton_settings::transitionStep || predictionLeavesClamp (scale));
        if (transition)
            lastFactors = Factors::none; // the model's solves overwrite them
        if (transition && stepOpAmpModel())
        {
            ++counts.modelStarts;
        }
        else
        {
            const size_t n = (size_t)unknowns;
            for (size_t i = 0; i < n; ++i)
                x[i] += scale * stepKept[i];
            ++counts.predictedStarts;
        }
    }
    if (opAmpStageSolving)
        settleClampedStages();
}

bool CircuitSolver::atClamp (const OpAmpStage& stage) const noexcept
{
    return std::abs (x[(size_t)stage.internal.unknown])
           >= newton_settings::atClamp * clampLeaks[(size_t)stage.leak].vKnee;
}

// True when x moved by scale times the prediction (stepKept) would drive a stage at its clamp the
// other way: its inputs' difference of the other sign than its internal node (the prediction, made
// with the factors where the stage was saturated, does not see it leave the clamp).
bool CircuitSolver::predictionLeavesClamp (double scale) const noexcept
{
    const auto predictedValue = [&] (int node)
    {
        const int u = nodeUnknown[(size_t)node];
        return u >= 0 ? x[(size_t)u] + scale * stepKept[(size_t)u] : nodeVoltage[(size_t)node];
    };
    for (const auto& stage : opAmpStages)
    {
        const Gm& g = transconductors[(size_t)stage.transconductor];
        if (atClamp (stage)
            && x[(size_t)stage.internal.unknown] * (predictedValue (g.inP) - predictedValue (g.inN)) < 0.0)
            return true;
    }
    return false;
}

// The linear terms of a stage's row at the present x, but for its own unknown's, whose coefficient
// goes to diagonal: the constant part, the linear entries and the fixed-node couplings.
double CircuitSolver::rowTerms (const StageRow& row, double& diagonal) const noexcept
{
    const auto u = (size_t)row.unknown;
    double sum = constVec[u];
    diagonal = 0.0;
    for (size_t k = linRowStart[u]; k < linRowStart[u + 1]; ++k)
    {
        const LinEntry& e = linEntries[k];
        if ((size_t)e.col == u)
            diagonal += e.value;
        else
            sum += e.value * x[(size_t)e.col];
    }
    for (size_t k = row.sourcesBegin; k < row.sourcesEnd; ++k)
    {
        const LinEntry& e = sourceEntries[stageSources[k]];
        sum += e.value * nodeVoltage[(size_t)e.col];
    }
    return sum;
}

// Every op-amp stage at its clamp moves its internal node to the root of the node's own equation,
// every other unknown held (see setOpAmpStageSolving()): a + d v + leak (v) - t = 0 with a + d v
// the linear terms of the node's row (d its diagonal coefficient), leak the clamp leak's current
// and t the transconductor's current at its present inputs. The left side grows monotonically with
// v and is convex above 0 and concave below (the leak's 17th power): a scalar Newton iteration
// from the node's present value reaches the root, past it at most once. Where only linear
// elements meet the stage's buffer at its output, the output then follows by its own linear
// equation, a + d w - s gOut = 0 with s the buffer's source at the settled v (the output
// conductance gOut is among the row's linear terms). Allocates nothing.
void CircuitSolver::settleClampedStages() noexcept
{
    const auto value = [&] (int node)
    {
        const int u = nodeUnknown[(size_t)node];
        return u >= 0 ? x[(size_t)u] : nodeVoltage[(size_t)node];
    };
    for (const auto& stage : opAmpStages)
    {
        if (!atClamp (stage))
            continue;
        const Leak& leak = clampLeaks[(size_t)stage.leak];
        const Gm& g = transconductors[(size_t)stage.transconductor];
        double d = 0.0;
        const double a = rowTerms (stage.internal, d);
        const double t = device_stamps::transconductor (g, value (g.inP), value (g.inN)).current;
        double v = x[(size_t)stage.internal.unknown];
        for (int k = 0; k < newton_settings::settleIterations; ++k)
        {
            const auto b = device_stamps::clampLeak (leak, v);
            const double step = (a + d * v + b.current - t) / (d + b.conductance);
            v -= step;
            if (!(std::abs (step) > newton_settings::settleTolerance))
                break;
        }
        if (!std::isfinite (v))
            continue;
        x[(size_t)stage.internal.unknown] = v;

        if (stage.output.unknown < 0)
            continue;
        const Buf& buffer = buffers[(size_t)stage.buffer];
        const auto drive = device_stamps::bufferDrive (buffer, v, value (buffer.ref));
        const double source = buffer.rail * drive.h * drive.s;
        double dOut = 0.0;
        const double aOut = rowTerms (stage.output, dOut);
        x[(size_t)stage.output.unknown] = (buffer.gOut * source - aOut) / dOut;
    }
}

// The value of a node at x + dx (a free node), or its fixed voltage.
double CircuitSolver::modelValue (int node) const noexcept
{
    const int u = nodeUnknown[(size_t)node];
    return u >= 0 ? x[(size_t)u] + dx[(size_t)u] : nodeVoltage[(size_t)node];
}

// An op-amp model step from the present x (see setOpAmpStageSolving()), counted against the
// sample's model steps: x moves to the model's solution. False, with x as it was, when the sample
// has no model step left, the compact solve is not at hand or rejects a pivot, or the solution is
// not finite. Overwrites f, dx and the fixed order's working matrix. Allocates nothing.
bool CircuitSolver::stepOpAmpModel() noexcept
{
    if (modelStepsLeft <= 0 || opAmpStages.empty() || !compactReady())
        return false;
    --modelStepsLeft;
    refoldMovedSwitches();
    std::fill (modelClamp.begin(), modelClamp.end(), (std::int8_t)0);
    std::fill (modelLeakClamp.begin(), modelLeakClamp.end(), (std::int8_t)0);
    std::fill (modelBufferAt.begin(), modelBufferAt.end(), std::numeric_limits<double>::quiet_NaN());

    const size_t n = (size_t)unknowns;
    for (int solve = 0; solve < newton_settings::modelSolves; ++solve)
    {
        ++counts.modelSolves;
        opAmpModel = true;
        assembleResidual();
        fixedLU.refresh();
        stampNonlinearInto (fixedLU.values(), nullptr, nullptr, fixedStampSlots.data());
        opAmpModel = false;
        if (!fixedLU.solve (f.data(), dx.data()) || !largestMagnitude (dx.data(), 0, n).finite)
            return false;

        // Clamp the linear stages beyond their knees, release the clamped ones driven back.
        bool changed = false;
        for (const auto& stage : opAmpStages)
        {
            const Leak& leak = clampLeaks[(size_t)stage.leak];
            const Gm& g = transconductors[(size_t)stage.transconductor];
            std::int8_t& clamp = modelClamp[(size_t)stage.transconductor];
            const double v = modelValue (leak.node);
            if (clamp == 0 && std::abs (v) > leak.vKnee)
            {
                clamp = v > 0.0 ? 1 : -1;
                changed = true;
            }
            else if (clamp != 0 && (double)clamp * (modelValue (g.inP) - modelValue (g.inN)) < 0.0)
            {
                clamp = 0;
                changed = true;
            }
            modelLeakClamp[(size_t)stage.leak] = clamp;
        }
        // A linear buffer whose input lands beyond its rail also asks for another solve, in which
        // every buffer takes its law's tangent at its input of this one (a clamped stage's at its
        // knee).
        for (size_t b = 0; b < buffers.size(); ++b)
        {
            const Buf& buffer = buffers[b];
            changed = changed
                      || (std::isnan (modelBufferAt[b])
                          && std::abs (buffer.gain * (modelValue (buffer.in) - modelValue (buffer.ref)))
                                 > buffer.rail);
        }
        if (!changed)
            break;
        for (size_t b = 0; b < buffers.size(); ++b)
            modelBufferAt[b] = modelValue (buffers[b].in) - modelValue (buffers[b].ref);
        for (const auto& stage : opAmpStages)
            if (const double clamp = (double)modelClamp[(size_t)stage.transconductor]; clamp != 0.0)
                modelBufferAt[(size_t)stage.buffer] = clamp * clampLeaks[(size_t)stage.leak].vKnee;
    }

    for (size_t i = 0; i < n; ++i)
        x[i] += dx[i];
    return true;
}

// The prediction's step into stepKept: the solve of J d = -f (x; present inputs and histories)
// with J the factors of the previous sample's last Newton iteration. Returns its largest node move,
// or -1 when those factors are not at hand (a dense solve, a restart, lane 1 of a pair solved
// without its twin) or d is not finite. Allocates nothing.
double CircuitSolver::predictStep (const CircuitSolver* twin) noexcept
{
    if (!predictStart)
        return -1.0;
    const FixedPivotLU* holder = nullptr;
    int pairLane = -1; // the lane of a paired working matrix, -1 for a solve alone
    if (!lastFactorsAtHand (twin, holder, pairLane))
        return -1.0;

    // The residual at the previous solution with the present inputs; the matrix terms of the
    // stamps are not needed.
    assembleResidual();
    stampNonlinearInto (nullptr, nullptr, nullptr, fixedStampSlots.data());
    if (pairLane < 0)
        holder->resolve (f.data(), rhs.data(), stepKept.data());
    else
        holder->resolvePairLane (fixedLU, pairLane, f.data(), rhs.data(), stepKept.data());

    const size_t n = (size_t)unknowns;
    const size_t nv = (size_t)voltageUnknowns;
    const Magnitude voltages = largestMagnitude (stepKept.data(), 0, nv),
                    branches = largestMagnitude (stepKept.data(), nv, n);
    if (!voltages.finite || !branches.finite)
        return -1.0;
    return voltages.largest;
}

bool CircuitSolver::pairsWith (const CircuitSolver& other) noexcept
{
    if (&other == this || !compactReady() || !other.compactReady() || unknowns == 0
        || prevFixed.size() != nodeVoltage.size() || other.prevFixed.size() != other.nodeVoltage.size())
        return false;
    const std::uint64_t own = fixedLU.scheduleId(), theirs = other.fixedLU.scheduleId();
    if (own != pairCheckedOwn || theirs != pairCheckedOther)
    {
        pairCheckedOwn = own;
        pairCheckedOther = theirs;
        pairCheckedResult = fixedLU.sameSchedule (other.fixedLU);
    }
    return pairCheckedResult;
}

void CircuitSolver::stepPair (CircuitSolver& a, CircuitSolver& b) noexcept
{
    if (!a.pairsWith (b))
    {
        a.step();
        b.step();
        return;
    }

    // step() of each: the first attempts' Newton iterations run as a pair while both go on, the
    // one left over alone.
    std::copy (a.x.begin(), a.x.end(), a.xSaved.begin());
    std::copy (b.x.begin(), b.x.end(), b.xSaved.begin());
    a.steppingSample = b.steppingSample = true;
    a.fixedRejected = b.fixedRejected = false;
    a.pairTwin = &b;
    b.pairTwin = &a;
    a.rememberJunctions();
    b.rememberJunctions();
    a.chooseStart (&b);
    b.chooseStart (&a);
    a.beginSolve (true);
    b.beginSolve (true);
    constexpr NewtonSettings firstAttempt = newton_settings::firstAttempt;
    NewtonStep resultA = NewtonStep::going, resultB = NewtonStep::going;
    for (int iter = 0; iter < firstAttempt.maxIterations; ++iter)
    {
        const bool goingA = resultA == NewtonStep::going, goingB = resultB == NewtonStep::going;
        if (goingA && goingB)
        {
            ++a.counts.newtonIterations;
            ++b.counts.newtonIterations;
            ++a.counts.pairedIterations;
            ++b.counts.pairedIterations;
            bool solvedA = false, solvedB = false;
            solveIterationPair (a, b, solvedA, solvedB);
            resultA = a.applyNewtonStep (solvedA, firstAttempt.tolerance, firstAttempt.maxStep);
            resultB = b.applyNewtonStep (solvedB, firstAttempt.tolerance, firstAttempt.maxStep);
        }
        else if (goingA || goingB)
        {
            CircuitSolver& s = goingA ? a : b;
            NewtonStep& result = goingA ? resultA : resultB;
            ++s.counts.newtonIterations;
            result = s.applyNewtonStep (s.solveIteration(), firstAttempt.tolerance, firstAttempt.maxStep);
        }
        else
        {
            break;
        }
    }
    a.finishStep (resultA == NewtonStep::converged);
    b.finishStep (resultB == NewtonStep::converged);
    a.steppingSample = b.steppingSample = false;
    a.pairTwin = b.pairTwin = nullptr;
}

// The rest of step() after the first attempt: the histories advance on success, else source
// stepping, sub-steps and the hold.
void CircuitSolver::finishStep (bool converged) noexcept
{
    if (converged)
    {
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        advanceHistory();
        return;
    }

    ++counts.stepRetries;
    modelStepsLeft = 0; // the recovery solves with Newton alone
    std::copy (xSaved.begin(), xSaved.end(), x.begin());
    std::copy (nodeVoltage.begin(), nodeVoltage.end(), targetFixed.begin());
    bool ok = sourceStep (prevFixed, targetFixed);
    std::copy (targetFixed.begin(), targetFixed.end(), nodeVoltage.begin());

    if (ok && std::isfinite (x[0]))
    {
        counts.failStreak = 0;
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        advanceHistory();
        return;
    }

    // Sub-steps of the time step, which advance the histories themselves.
    ++counts.subStepRetries;
    saveHistory();
    for (const int k : subStepCounts)
    {
        std::copy (xSaved.begin(), xSaved.end(), x.begin());
        if (solveSubSteps (k))
        {
            counts.failStreak = 0;
            std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
            updateConst();
            return;
        }
        restoreHistory();
    }

    // Hold the previous solution; restart from the operating point after a long failing run.
    ++counts.stepFailures;
    lastFactors = Factors::none;
    std::copy (xSaved.begin(), xSaved.end(), x.begin());
    if (counts.failStreak >= failStreakRestart)
    {
        std::copy (xDc.begin(), xDc.end(), x.begin());
        std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
        initHistory();
        counts.failStreak = 0;
    }
    else
    {
        ++counts.failStreak;
    }

    std::copy (nodeVoltage.begin(), nodeVoltage.end(), prevFixed.begin());
    advanceHistory();
}
