#include "circuit/FixedPivotLU.h"
#include "circuit/FixedPivotLanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

using namespace fixed_pivot_lanes;

namespace
{

// Appends within the full-size storage; false when it is full.
template <typename T>
bool pushWithin (std::vector<T>& v, std::size_t& used, const T& value) noexcept
{
    if (used == v.size())
        return false;
    v[used++] = value;
    return true;
}

// Schedule and linear-part identities, unique within the process.
std::uint64_t nextIdentity() noexcept
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add (1, std::memory_order_relaxed) + 1;
}

} // namespace

void FixedPivotLU::setChangingPositions (int unknowns, const std::uint8_t* mask)
{
    if (mask == nullptr)
        changing.clear();
    else
        changing.assign (mask, mask + (std::size_t)unknowns * (std::size_t)unknowns);
}

void FixedPivotLU::reserve (int unknowns, std::size_t updateCapacity)
{
    n = unknowns;
    const std::size_t un = (std::size_t)n;
    isReady = false;
    pivotRow.assign (un, 0);
    filled.assign (un * un, 0);
    slotOf.assign (un * un, 0);
    slotPosition.assign (un * un, 0);
    lu.assign (un * un + 1 + updateCapacity, 0.0);
    luLinear.assign (un * un + 1, 0.0);
    steps.assign (un, {});
    upperPairs.assign (un * un, {});
    elimPairs.assign (un * un, {});
    elimRows.assign (un * un, {});
    opTarget.assign (updateCapacity, 0);
    opSource.assign (updateCapacity, 0);
    slotCount = upperCount = elimCount = updateUsed = 0;
    recip.assign (un + un * un, 0.0);
    rhs.assign (un, 0.0);
    solutionIndex.resize (un);
    for (std::size_t k = 0; k < un; ++k)
        solutionIndex[k] = (int)k;
    positionSolution.assign (un, 0.0);
    slotChanges.assign (un * un + 1, 1);
    multiplierChanges.assign (un * un, 1);
    constMultiplier.assign (un * un, 0.0);
    constRecip.assign (un, 0.0);
    constProducts.assign (updateCapacity, 0.0);
    constUpdates.assign (updateCapacity, {});
    allUpdates.assign (updateCapacity, {});
    luStart.assign (un * un + 1 + updateCapacity, 0.0);
    scratch.assign (un * un + 1, 0.0);
    constUsed = 0;
    alwaysRejected = false;
    reservePairs();
}

void FixedPivotLU::setSolutionOrder (const int* indexOfPosition) noexcept
{
    std::copy (indexOfPosition, indexOfPosition + n, solutionIndex.begin());
}

void FixedPivotLU::reservePairs()
{
    pairTarget.assign (opTarget.size(), 0);
    pairSource.assign (opSource.size(), 0);
    pairElimSlot.assign (elimRows.size(), 0);
    pairElimIndex.assign (elimRows.size(), 0);
    pairUpperSlot.assign (upperPairs.size(), 0);
    pairUpperIndex.assign (upperPairs.size(), 0);
    pairLu.assign (2 * lu.size(), 0.0);
    pairStart.assign (2 * lu.size(), 0.0);
    pairRhs.assign (2 * (std::size_t)n, 0.0);
    pairRecip.assign (2 * ((std::size_t)n + (std::size_t)n * (std::size_t)n), 0.0);
    pairSol.assign (2 * (std::size_t)n, 0.0);
    changingSlots.assign ((std::size_t)n * (std::size_t)n + 1, 0);
    changingCount = 0;
    pairLinearOwn = pairLinearOther = 0;
}

bool FixedPivotLU::build (int unknowns, const int* pivotRows, const std::uint8_t* pattern,
                          std::size_t updateCapacity)
{
    reserve (unknowns, 0);

    // Count the updates of this order to size the schedule.
    const std::size_t un = (std::size_t)n;
    std::copy (pattern, pattern + un * un, filled.begin());
    std::size_t needed = 0;
    for (std::size_t j = 0; j < un; ++j)
    {
        const std::size_t p = (std::size_t)pivotRows[j];
        std::size_t upper = 0;
        for (std::size_t c = j + 1; c < un; ++c)
            upper += filled[p * un + c];
        for (std::size_t m = j + 1; m < un; ++m)
        {
            const std::size_t row = (std::size_t)pivotRows[m];
            if (filled[row * un + j] == 0)
                continue;
            needed += upper;
            for (std::size_t c = j + 1; c < un; ++c)
                if (filled[p * un + c] != 0)
                    filled[row * un + c] = 1;
        }
    }
    const std::size_t capacity = std::max (needed, updateCapacity);
    opTarget.assign (capacity, 0);
    opSource.assign (capacity, 0);
    constUpdates.assign (capacity, {});
    constProducts.assign (capacity, 0.0);
    lu.assign (un * un + 1 + capacity, 0.0);
    luStart.assign (lu.size(), 0.0);
    allUpdates.assign (capacity, {});
    reservePairs();
    return rebuild (pivotRows, pattern);
}

bool FixedPivotLU::rebuild (const int* pivotRows, const std::uint8_t* pattern) noexcept
{
    straightLine = nullptr;
    isReady = construct (pivotRows, pattern);
    idOfSchedule = nextIdentity();
    return isReady;
}

bool FixedPivotLU::construct (const int* pivotRows, const std::uint8_t* pattern) noexcept
{
    const std::size_t un = (std::size_t)n;
    if (un == 0)
        return false;
    std::copy (pivotRows, pivotRows + un, pivotRow.begin());

    // Fill-in: a row eliminated at step j takes every upper column of the pivot row. Row p is
    // final when it is the pivot, and column j of the rows below is final at step j, so the
    // final pattern answers both questions for every step.
    std::copy (pattern, pattern + un * un, filled.begin());
    for (std::size_t j = 0; j < un; ++j)
    {
        const std::size_t p = (std::size_t)pivotRow[j];
        if (filled[p * un + j] == 0)
            return false;
        for (std::size_t m = j + 1; m < un; ++m)
        {
            const std::size_t row = (std::size_t)pivotRow[m];
            if (filled[row * un + j] == 0)
                continue;
            for (std::size_t c = j + 1; c < un; ++c)
                if (filled[p * un + c] != 0)
                    filled[row * un + c] = 1;
        }
    }

    // Slots row by row; every position outside the pattern shares the last one.
    slotCount = 0;
    for (std::size_t i = 0; i < un * un; ++i)
        if (filled[i] != 0)
        {
            slotOf[i] = (int)slotCount;
            slotPosition[slotCount++] = (int)i;
        }
    const int outside = (int)slotCount;
    for (std::size_t i = 0; i < un * un; ++i)
        if (filled[i] == 0)
            slotOf[i] = outside;

    upperCount = elimCount = updateUsed = 0;
    for (std::size_t j = 0; j < un; ++j)
    {
        const std::size_t p = (std::size_t)pivotRow[j];
        Step& st = steps[j];
        st.pivotSlot = slotOf[p * un + j];
        st.pivotRow = (int)p;
        st.upperBegin = (int)upperCount;
        for (std::size_t c = j + 1; c < un; ++c)
            if (filled[p * un + c] != 0
                && !pushWithin (upperPairs, upperCount, SlotPair{slotOf[p * un + c], (int)c}))
                return false;
        st.upperEnd = (int)upperCount;

        st.elimBegin = (int)elimCount;
        st.allBegin = (int)updateUsed;
        for (std::size_t m = j + 1; m < un; ++m)
        {
            const std::size_t row = (std::size_t)pivotRow[m];
            if (filled[row * un + j] == 0)
                continue;
            const int local = (int)elimCount - st.elimBegin;
            if (!pushWithin (elimPairs, elimCount, SlotPair{slotOf[row * un + j], (int)row}))
                return false;
            for (int u = st.upperBegin; u < st.upperEnd; ++u)
            {
                const auto& pair = upperPairs[(std::size_t)u];
                const Update update{slotOf[row * un + (std::size_t)pair.index], pair.slot, local};
                if (!pushWithin (allUpdates, updateUsed, update))
                    return false;
            }
        }
        st.elimEnd = (int)elimCount;
        st.allEnd = (int)updateUsed;
    }
    return splitUnchanging();
}

// Which slots, multipliers and updates change between solves: a slot changes when a stamp writes
// it or an update with a changing factor reaches it. Updates of a changing slot whose factors never
// change move to constUpdates (their products come from gatherLinear()); updates of an unchanging
// slot leave the solve altogether.
bool FixedPivotLU::splitUnchanging() noexcept
{
    const std::size_t un = (std::size_t)n;
    for (std::size_t k = 0; k < slotCount; ++k)
        slotChanges[k] = changing.size() != un * un ? 1 : changing[(std::size_t)slotPosition[k]];
    slotChanges[slotCount] = 1;

    // Pass 1, in elimination order: the pivot row and the pivot column are final at their step,
    // so each multiplier's status is known there and propagates to the update targets.
    for (std::size_t j = 0; j < un; ++j)
    {
        const Step& st = steps[j];
        const bool pivotChanges = slotChanges[(std::size_t)st.pivotSlot] != 0;
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
            multiplierChanges[(std::size_t)e] =
                pivotChanges || slotChanges[(std::size_t)elimPairs[(std::size_t)e].slot] != 0 ? 1 : 0;
        for (int k = st.allBegin; k < st.allEnd; ++k)
        {
            const Update& op = allUpdates[(std::size_t)k];
            if (multiplierChanges[(std::size_t)(st.elimBegin + op.row)] != 0
                || slotChanges[(std::size_t)op.source] != 0)
                slotChanges[(std::size_t)op.target] = 1;
        }
    }

    // Pass 2, with every slot's final status: a target that changes (at any step) takes all its
    // updates in the solve, the unchanging products as constants. Every eliminated row has one
    // update per upper entry of its pivot row, in the row's order; a target takes one update per
    // step, so the order within the step is free: per row, those with the multiplier first.
    std::size_t kept = 0;
    constUsed = 0;
    for (std::size_t j = 0; j < un; ++j)
    {
        Step& st = steps[j];
        st.pivotChanges = slotChanges[(std::size_t)st.pivotSlot] != 0;
        st.rowChanges = st.pivotChanges;
        for (int u = st.upperBegin; u < st.upperEnd; ++u)
            st.rowChanges = st.rowChanges || slotChanges[(std::size_t)upperPairs[(std::size_t)u].slot] != 0;

        st.constBegin = (int)constUsed;
        const int upperLength = st.upperEnd - st.upperBegin;
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            ElimRow& row = elimRows[(std::size_t)e];
            row.slot = elimPairs[(std::size_t)e].slot;
            row.index = elimPairs[(std::size_t)e].index;
            row.changes = multiplierChanges[(std::size_t)e] != 0;
            row.fixedFactor = 0.0;
            const int first = st.allBegin + (e - st.elimBegin) * upperLength;
            const int last = first + upperLength;
            row.varBegin = (int)kept;
            for (int pass = 0; pass < 2; ++pass)
            {
                for (int k = first; k < last; ++k)
                {
                    const Update& op = allUpdates[(std::size_t)k];
                    if (slotChanges[(std::size_t)op.target] == 0)
                        continue; // eliminated once by gatherLinear()
                    const bool factorsChange = row.changes || slotChanges[(std::size_t)op.source] != 0;
                    if (factorsChange != (pass == 0))
                        continue;
                    if (kept == opTarget.size())
                        return false;
                    opTarget[kept] = op.target;
                    if (factorsChange)
                    {
                        opSource[kept++] = op.source;
                        continue;
                    }
                    // a[target] += product, exactly the precomputed product, which is kept in a
                    // slot after the matrix.
                    const int productSlot = (int)(slotCount + 1 + constUsed);
                    if (constUsed == constUpdates.size())
                        return false;
                    constUpdates[constUsed++] = {op.target, productSlot, op.source, op.row};
                    opSource[kept++] = productSlot;
                }
                if (pass == 0)
                    row.varEnd = (int)kept;
            }
            row.constEnd = (int)kept;
        }
        st.constEnd = (int)constUsed;
    }
    updateUsed = kept;

    for (std::size_t k = 0; k < updateUsed; ++k)
    {
        pairTarget[k] = 2 * (std::ptrdiff_t)opTarget[k];
        pairSource[k] = 2 * (std::ptrdiff_t)opSource[k];
    }
    for (std::size_t e = 0; e < elimCount; ++e)
    {
        pairElimSlot[e] = 2 * (std::ptrdiff_t)elimRows[e].slot;
        pairElimIndex[e] = 2 * (std::ptrdiff_t)elimRows[e].index;
    }
    for (std::size_t u = 0; u < upperCount; ++u)
    {
        pairUpperSlot[u] = 2 * (std::ptrdiff_t)upperPairs[u].slot;
        pairUpperIndex[u] = 2 * (std::ptrdiff_t)upperPairs[u].index;
    }

    changingCount = 0;
    for (std::size_t k = 0; k <= slotCount; ++k)
        if (slotChanges[k] != 0)
            changingSlots[changingCount++] = (int)k;
    pairLinearOwn = pairLinearOther = 0;
    return true;
}

void FixedPivotLU::gatherLinear (const double* jacLinear) noexcept
{
    const std::size_t count = slotCount;
    for (std::size_t k = 0; k < count; ++k)
        luLinear[k] = jacLinear[(std::size_t)slotPosition[k]];
    luLinear[count] = 0.0;

    // Eliminate the unchanging part once, with the operations of solve() in its order: the
    // unchanging values depend on unchanging values only, so the changing slots (here holding just
    // their linear parts) cannot reach them.
    const std::size_t un = (std::size_t)n;
    double* const a = scratch.data();
    std::copy (luLinear.begin(), luLinear.begin() + (std::ptrdiff_t)count + 1, a);
    alwaysRejected = false;
    for (std::size_t j = 0; j < un; ++j)
    {
        const Step& st = steps[j];
        const double pivot = a[st.pivotSlot];
        if (!st.rowChanges)
        {
            const int usable = pivotUsable (pivot, st.upperBegin, st.upperEnd,
                                            [&] (int u) { return a[upperPairs[(std::size_t)u].slot]; });
            alwaysRejected = alwaysRejected || usable == 0;
        }
        const double reciprocal = 1.0 / pivot;
        constRecip[j] = reciprocal;
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            constMultiplier[(std::size_t)e] =
                eliminationMultiplier (a[elimPairs[(std::size_t)e].slot], reciprocal);
            elimRows[(std::size_t)e].fixedFactor = constMultiplier[(std::size_t)e];
        }
        // The products of the constant updates (their sources, in the pivot row, are final), then
        // every update of the step, so that the unchanging slots end at their eliminated values.
        for (int k = st.constBegin; k < st.constEnd; ++k)
        {
            const ConstUpdate& op = constUpdates[(std::size_t)k];
            constProducts[(std::size_t)k] =
                a[op.source] * constMultiplier[(std::size_t)(st.elimBegin + op.row)];
        }
        for (int k = st.allBegin; k < st.allEnd; ++k)
        {
            const Update& op = allUpdates[(std::size_t)k];
            a[op.target] += a[op.source] * constMultiplier[(std::size_t)(st.elimBegin + op.row)];
        }
    }

    linearVersion = nextIdentity();
    for (std::size_t k = 0; k <= count; ++k)
        luStart[k] = slotChanges[k] != 0 ? luLinear[k] : a[k];
    for (std::size_t k = 0; k < constUsed; ++k)
        luStart[(std::size_t)constUpdates[k].product] = constProducts[k];
}

void FixedPivotLU::refresh() noexcept
{
    const std::size_t count = slotCount + 1 + constUsed;
    std::copy (luStart.begin(), luStart.begin() + (std::ptrdiff_t)count, lu.begin());
}

bool FixedPivotLU::solve (const double* f, double* sol) noexcept
{
    const std::size_t un = (std::size_t)n;
    double* const r = rhs.data();
    for (std::size_t i = 0; i < un; ++i)
        r[i] = -f[i];
    if (alwaysRejected)
        return false;
    if (straightLine != nullptr)
        return straightLine->solve (lu.data(), r, recip.data(), constMultiplier.data(), constRecip.data(),
                                    sol);
    return eliminateLane<1> (*this, lu.data(), r, recip.data(), 0, sol);
}

// Steps [from, n) of the elimination and the back substitution of one system whose matrix values,
// right-hand side and reciprocal pivots sit `stride` doubles apart (1 alone, 2 in a pair); the
// schedule is this one's, the values fixed by gatherLinear() are lane's.
template <int stride>
bool FixedPivotLU::eliminateLane (const FixedPivotLU& lane, double* a, double* r, double* inv,
                                  std::size_t from, double* sol) const noexcept
{
    // Locals throughout: the stores into the matrix would otherwise make the compiler reload
    // every vector's data pointer.
    const std::size_t un = (std::size_t)n;
    const Step* const stepData = steps.data();
    const SlotPair* const upper = upperPairs.data();
    const ElimRow* const rows = elimRows.data();
    const ElimRow* const laneRows = lane.elimRows.data();
    const int* const target = opTarget.data();
    const int* const source = opSource.data();
    const double* const fixedRecip = lane.constRecip.data();

    for (std::size_t j = from; j < un; ++j)
    {
        const Step& st = stepData[j];
        const double pivot = a[stride * st.pivotSlot];
        if (st.rowChanges
            && pivotUsable (pivot, st.upperBegin, st.upperEnd,
                            [&] (int u) { return a[stride * upper[u].slot]; })
                   == 0)
            return false;

        const double reciprocal = st.pivotChanges ? 1.0 / pivot : fixedRecip[j];
        inv[stride * j] = reciprocal;
        const double pivotRhs = r[stride * st.pivotRow];

        // A zero entry leaves its row alone.
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const ElimRow& row = rows[e];
            const double factor = rowMultiplier<stride> (row, laneRows[e], a, reciprocal);
            if (row.changes)
                inv[stride * ((int)un + e)] = factor;
            if (factor == 0.0)
                continue;
            eliminateRow<stride> (a, r + stride * row.index, target, source, row, factor, pivotRhs);
        }
    }

    backSubstituteLane<stride, stride> (a, r, inv, sol);
    return true;
}

// The back substitution of one system whose matrix values and reciprocal pivots sit `stride`
// doubles apart and whose right-hand side sits `rhsStride` apart.
template <int stride, int rhsStride>
void FixedPivotLU::backSubstituteLane (const double* a, const double* r, const double* inv,
                                       double* sol) const noexcept
{
    const Step* const stepData = steps.data();
    const SlotPair* const upper = upperPairs.data();
    double* const p = positionSolution.data();
    for (std::size_t k = (std::size_t)n; k-- > 0;)
    {
        const Step& st = stepData[k];
        double sum = r[rhsStride * st.pivotRow];
        for (const SlotPair *u = upper + st.upperBegin, *uEnd = upper + st.upperEnd; u != uEnd; ++u)
            sum -= a[stride * u->slot] * p[u->index];
        p[k] = sum * inv[stride * k]; // a rounding-level change from sum / pivot, off the division chain
    }
    for (std::size_t k = 0; k < (std::size_t)n; ++k)
        sol[(std::size_t)solutionIndex[k]] = p[k];
}

// The right-hand side of another system through the factors of the last elimination: the
// multipliers are those eliminateLane() took (kept after the reciprocal pivots where they change,
// and a zero one left its row alone), then the back substitution of the same factors.
template <int stride>
void FixedPivotLU::resolveLane (const FixedPivotLU& lane, const double* a, const double* inv, const double* f,
                                double* r, double* sol) const noexcept
{
    const std::size_t un = (std::size_t)n;
    for (std::size_t i = 0; i < un; ++i)
        r[i] = -f[i];

    const Step* const stepData = steps.data();
    const ElimRow* const rows = elimRows.data();
    const ElimRow* const laneRows = lane.elimRows.data();
    const double* const multiplier = inv + stride * un;
    for (std::size_t j = 0; j < un; ++j)
    {
        const Step& st = stepData[j];
        const double pivotRhs = r[st.pivotRow];
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const double factor = rows[e].changes ? multiplier[stride * e] : laneRows[e].fixedFactor;
            if (factor != 0.0)
                r[rows[e].index] += factor * pivotRhs;
        }
    }

    backSubstituteLane<stride, 1> (a, r, inv, sol);
}

void FixedPivotLU::resolve (const double* f, double* r, double* sol) const noexcept
{
    if (straightLine != nullptr)
        straightLine->resolve (lu.data(), recip.data(), constMultiplier.data(), f, r, sol);
    else
        resolveLane<1> (*this, lu.data(), recip.data(), f, r, sol);
}

void FixedPivotLU::resolvePairLane (const FixedPivotLU& laneOwner, int lane, const double* f, double* r,
                                    double* sol) const noexcept
{
    if (straightLine != nullptr)
        straightLine->resolveLane (pairLu.data() + lane, pairRecip.data() + lane,
                                   laneOwner.constMultiplier.data(), f, r, sol);
    else
        resolveLane<2> (laneOwner, pairLu.data() + lane, pairRecip.data() + lane, f, r, sol);
}

void FixedPivotLU::takePairLane (const FixedPivotLU& holder, int lane) noexcept
{
    const std::size_t count = slotCount + 1 + constUsed;
    const double* const values = holder.pairLu.data() + lane;
    for (std::size_t k = 0; k < count; ++k)
        lu[k] = values[2 * k];
    // The reciprocal pivots, then the multipliers by eliminated entry.
    const double* const reciprocals = holder.pairRecip.data() + lane;
    for (std::size_t j = 0; j < (std::size_t)n + elimCount; ++j)
        recip[j] = reciprocals[2 * j];
}

template <typename Visit>
void FixedPivotLU::visitSignature (Visit&& visit) const
{
    visit (n);
    visit ((int)slotCount);
    visit ((int)upperCount);
    visit ((int)elimCount);
    visit ((int)updateUsed);
    visit ((int)constUsed);
    for (std::size_t j = 0; j < (std::size_t)n; ++j)
    {
        const Step& st = steps[j];
        for (const int v : {st.pivotSlot, st.pivotRow, (int)st.rowChanges, (int)st.pivotChanges,
                            st.upperBegin, st.upperEnd, st.elimBegin, st.elimEnd, st.constBegin, st.constEnd})
            visit (v);
    }
    for (std::size_t u = 0; u < upperCount; ++u)
    {
        visit (upperPairs[u].slot);
        visit (upperPairs[u].index);
    }
    for (std::size_t e = 0; e < elimCount; ++e)
    {
        const ElimRow& row = elimRows[e];
        for (const int v : {row.slot, row.index, (int)row.changes, row.varBegin, row.varEnd, row.constEnd})
            visit (v);
    }
    for (std::size_t k = 0; k < updateUsed; ++k)
    {
        visit (opTarget[k]);
        visit (opSource[k]);
    }
    for (std::size_t k = 0; k < (std::size_t)n; ++k)
        visit (solutionIndex[k]);
}

std::vector<int> FixedPivotLU::signature() const
{
    std::vector<int> s;
    if (isReady)
        visitSignature ([&s] (int v) { s.push_back (v); });
    return s;
}

bool FixedPivotLU::attachKernel (const FixedPivotKernel& k) noexcept
{
    straightLine = nullptr;
    if (!isReady)
        return false;
    std::size_t at = 0;
    bool same = true;
    visitSignature (
        [&] (int v)
        {
            same = same && at < k.signatureLength && k.signature[at] == v;
            ++at;
        });
    if (!same || at != k.signatureLength)
        return false;
    straightLine = &k;
    return true;
}

bool FixedPivotLU::sameSchedule (const FixedPivotLU& o) const noexcept
{
    if (!isReady || !o.isReady)
        return false;
    if (idOfSchedule == o.idOfSchedule)
        return true; // a copy
    if (n != o.n || slotCount != o.slotCount || upperCount != o.upperCount || elimCount != o.elimCount
        || updateUsed != o.updateUsed || constUsed != o.constUsed)
        return false;
    const std::size_t un = (std::size_t)n;
    if (!std::equal (steps.begin(), steps.begin() + (std::ptrdiff_t)un, o.steps.begin())
        || !std::equal (upperPairs.begin(), upperPairs.begin() + (std::ptrdiff_t)upperCount,
                        o.upperPairs.begin())
        || !std::equal (opTarget.begin(), opTarget.begin() + (std::ptrdiff_t)updateUsed, o.opTarget.begin())
        || !std::equal (opSource.begin(), opSource.begin() + (std::ptrdiff_t)updateUsed, o.opSource.begin())
        || !std::equal (solutionIndex.begin(), solutionIndex.begin() + (std::ptrdiff_t)un,
                        o.solutionIndex.begin()))
        return false;
    for (std::size_t e = 0; e < elimCount; ++e)
        if (!elimRows[e].sameSchedule (o.elimRows[e]))
            return false;
    return true;
}

void FixedPivotLU::refreshPair (const FixedPivotLU& other) noexcept
{
    // Whole pairs of lanes are copied so that the solve's paired loads read whole stores.
    double* const p = pairLu.data();
    double* const start = pairStart.data();
    if (pairLinearOwn == 0 || pairLinearOwn != linearVersion || pairLinearOther != other.linearVersion)
    {
        const std::size_t count = slotCount + 1 + constUsed;
        const double* const s0 = luStart.data();
        const double* const s1 = other.luStart.data();
        for (std::size_t k = 0; k < count; ++k)
            storePair (start + 2 * k, Pair{s0[k], s1[k]});
        std::copy (start, start + 2 * count, p);
        pairLinearOwn = linearVersion;
        pairLinearOther = other.linearVersion;
        return;
    }

    for (std::size_t i = 0; i < changingCount; ++i)
    {
        const auto k = (std::size_t)changingSlots[i];
        storePair (p + 2 * k, loadPair (start + 2 * k));
    }
}

void FixedPivotLU::solvePair (const FixedPivotLU& other, const double* f0, double* sol0, bool& ok0,
                              const double* f1, double* sol1, bool& ok1) noexcept
{
    const std::size_t un = (std::size_t)n;
    double* const a = pairLu.data();
    double* const r = pairRhs.data();
    double* const inv = pairRecip.data();
    for (std::size_t i = 0; i < un; ++i)
    {
        r[2 * i] = -f0[i];
        r[2 * i + 1] = -f1[i];
    }

    ok0 = ok1 = false;
    if (alwaysRejected || other.alwaysRejected)
    {
        if (!alwaysRejected)
            ok0 = eliminateLane<2> (*this, a, r, inv, 0, sol0);
        if (!other.alwaysRejected)
            ok1 = eliminateLane<2> (other, a + 1, r + 1, inv + 1, 0, sol1);
        return;
    }

    if (straightLine != nullptr)
    {
        int passes = 3;
        const std::size_t done = (std::size_t)straightLine->solvePair (
            a, r, inv, constMultiplier.data(), other.constMultiplier.data(), constRecip.data(),
            other.constRecip.data(), pairSol.data(), passes);
        if (done < un)
        {
            // The passing lane goes on alone from the rejected step; its test passes again.
            if ((passes & 1) != 0)
                ok0 = eliminateLane<2> (*this, a, r, inv, done, sol0);
            if ((passes & 2) != 0)
                ok1 = eliminateLane<2> (other, a + 1, r + 1, inv + 1, done, sol1);
            return;
        }
        for (std::size_t k = 0; k < un; ++k)
        {
            const auto i = (std::size_t)solutionIndex[k];
            sol0[i] = pairSol[2 * k];
            sol1[i] = pairSol[2 * k + 1];
        }
        ok0 = ok1 = true;
        return;
    }

    const Step* const stepData = steps.data();
    const ElimRow* const rows = elimRows.data();
    const ElimRow* const rows1 = other.elimRows.data();
    const std::ptrdiff_t* const target = pairTarget.data();
    const std::ptrdiff_t* const source = pairSource.data();
    const std::ptrdiff_t* const elimSlot = pairElimSlot.data();
    const std::ptrdiff_t* const elimIndex = pairElimIndex.data();
    const std::ptrdiff_t* const upperSlot = pairUpperSlot.data();
    const std::ptrdiff_t* const upperIndex = pairUpperIndex.data();
    const double* const fixedRecip0 = constRecip.data();
    const double* const fixedRecip1 = other.constRecip.data();
    const Pair zero = {0.0, 0.0};

    for (std::size_t j = 0; j < un; ++j)
    {
        const Step& st = stepData[j];
        const Pair pivot = loadPair (a + 2 * st.pivotSlot);
        if (st.rowChanges)
        {
            const int passes = pivotUsable (pivot, st.upperBegin, st.upperEnd,
                                            [&] (int u) { return loadPair (a + upperSlot[u]); });
            if (passes != 3)
            {
                const bool pass0 = (passes & 1) != 0, pass1 = (passes & 2) != 0;
                // The passing lane goes on alone from this step; its test passes again.
                if (pass0)
                    ok0 = eliminateLane<2> (*this, a, r, inv, j, sol0);
                if (pass1)
                    ok1 = eliminateLane<2> (other, a + 1, r + 1, inv + 1, j, sol1);
                return;
            }
        }

        const Pair reciprocal = st.pivotChanges ? 1.0 / pivot : Pair{fixedRecip0[j], fixedRecip1[j]};
        storePair (inv + 2 * j, reciprocal);
        const Pair pivotRhs = loadPair (r + 2 * st.pivotRow);

        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const ElimRow& row = rows[e];
            Pair factor = {row.fixedFactor, rows1[e].fixedFactor};
            if (row.changes)
            {
                factor = usableMultiplier (loadPair (a + elimSlot[e]), reciprocal);
                storePair (inv + 2 * (un + (std::size_t)e), factor);
            }
            const int active = unequalMask (factor, zero);
            if (active == 3)
            {
                eliminateRow<1> (a, r + elimIndex[e], target, source, row, factor, pivotRhs);
                continue;
            }

            // A zero entry leaves its row alone: only the other lane takes this row.
            for (int lane = 0; lane < 2; ++lane)
                if ((active & (1 << lane)) != 0)
                    eliminateRow<1> (a + lane, r + elimIndex[e] + lane, target, source, row, factor[lane],
                                     pivotRhs[lane]);
        }
    }

    double* const s = pairSol.data();
    for (std::size_t k = un; k-- > 0;)
    {
        const Step& st = stepData[k];
        Pair sum = loadPair (r + 2 * st.pivotRow);
        for (int u = st.upperBegin; u < st.upperEnd; ++u)
            sum -= loadPair (a + upperSlot[u]) * loadPair (s + upperIndex[u]);
        storePair (s + 2 * k, sum * loadPair (inv + 2 * k));
    }
    for (std::size_t k = 0; k < un; ++k)
    {
        const auto i = (std::size_t)solutionIndex[k];
        sol0[i] = s[2 * k];
        sol1[i] = s[2 * k + 1];
    }
    ok0 = ok1 = true;
}

//==============================================================================
namespace
{
// One row of a dense elimination: row q loses its entry in column j against pivot row p (whose
// reciprocal pivot is inv), over the pivot row's entries in cols [begin, end); a zero entry
// leaves the row alone.
void eliminateDenseRow (double* a, double* rhs, std::size_t n, std::size_t q, std::size_t p, std::size_t j,
                        double inv, const int* cols, std::size_t begin, std::size_t end) noexcept
{
    double* const row = &a[q * n];
    if (row[j] == 0.0)
        return;
    const double* const pivotRowData = &a[p * n];
    const double m = -row[j] * inv;
    for (std::size_t idx = begin; idx < end; ++idx)
    {
        const std::size_t c = (std::size_t)cols[idx];
        row[c] += pivotRowData[c] * m;
    }
    rhs[q] += m * rhs[p];
}

// Back substitution of a dense elimination: step k's pivot row rowOrder[k] holds the
// upper-triangular entries listed in cols[start[k] .. end[k]).
void backSubstituteDense (std::size_t n, const double* a, const double* rhs, const int* rowOrder,
                          const std::size_t* start, const std::size_t* end, const int* cols,
                          double* sol) noexcept
{
    for (std::size_t k = n; k-- > 0;)
    {
        const std::size_t r = (std::size_t)rowOrder[k];
        double sum = rhs[r];
        for (std::size_t idx = start[k]; idx < end[k]; ++idx)
        {
            const std::size_t c = (std::size_t)cols[idx];
            sum -= a[r * n + c] * sol[c];
        }
        sol[k] = sum / a[r * n + k];
    }
}
} // namespace

bool FixedPivotLU::solveDensePartialPivoting (int unknowns, double* a, const double* f, double* rhs,
                                              int* rowOrder, std::size_t* start, std::size_t* end, int* cols,
                                              double* sol) noexcept
{
    const std::size_t un = (std::size_t)unknowns;
    for (std::size_t i = 0; i < un; ++i)
    {
        rhs[i] = -f[i];
        rowOrder[i] = (int)i;
    }

    std::size_t nz = 0;
    for (std::size_t j = 0; j < un; ++j)
    {
        std::size_t best = j;
        double bestMag = std::abs (a[(std::size_t)rowOrder[j] * un + j]);
        for (std::size_t k = j + 1; k < un; ++k)
        {
            const double mag = std::abs (a[(std::size_t)rowOrder[k] * un + j]);
            if (mag > bestMag)
            {
                best = k;
                bestMag = mag;
            }
        }
        if (bestMag < singularPivot)
            return false;
        std::swap (rowOrder[j], rowOrder[best]);

        const std::size_t p = (std::size_t)rowOrder[j];
        const double* pivotRowData = &a[p * un];
        start[j] = nz;
        for (std::size_t c = j + 1; c < un; ++c)
            if (pivotRowData[c] != 0.0)
                cols[nz++] = (int)c;
        end[j] = nz;

        const double inv = 1.0 / pivotRowData[j];
        for (std::size_t l = j + 1; l < un; ++l)
            eliminateDenseRow (a, rhs, un, (std::size_t)rowOrder[l], p, j, inv, cols, start[j], end[j]);
    }

    backSubstituteDense (un, a, rhs, rowOrder, start, end, cols, sol);
    return true;
}

void FixedPivotLU::buildDenseSchedule (int unknowns, const int* pivotRows, const std::uint8_t* pattern,
                                       std::vector<int>& upperCols, std::vector<std::size_t>& upperStart,
                                       std::vector<std::size_t>& upperEnd,
                                       std::vector<std::size_t>& elimStart, std::vector<int>& elimRows)
{
    const std::size_t un = (std::size_t)unknowns;
    std::vector<std::uint8_t> filled (pattern, pattern + un * un);
    upperCols.clear();
    elimRows.clear();
    upperStart.assign (un, 0);
    upperEnd.assign (un, 0);
    elimStart.assign (un + 1, 0);

    for (std::size_t j = 0; j < un; ++j)
    {
        const std::size_t p = (std::size_t)pivotRows[j];
        upperStart[j] = upperCols.size();
        for (std::size_t c = j + 1; c < un; ++c)
            if (filled[p * un + c] != 0)
                upperCols.push_back ((int)c);
        upperEnd[j] = upperCols.size();

        elimStart[j] = elimRows.size();
        for (std::size_t m = j + 1; m < un; ++m)
        {
            const std::size_t row = (std::size_t)pivotRows[m];
            if (filled[row * un + j] == 0)
                continue;
            elimRows.push_back ((int)row);
            for (std::size_t idx = upperStart[j]; idx < upperEnd[j]; ++idx)
                filled[row * un + (std::size_t)upperCols[idx]] = 1;
        }
    }
    elimStart[un] = elimRows.size();
}

bool FixedPivotLU::solveDenseFixed (int unknowns, double* a, const double* f, double* rhs,
                                    const int* pivotRows, const std::size_t* upperStart,
                                    const std::size_t* upperEnd, const int* upperCols,
                                    const std::size_t* elimStart, const int* elimRows, double* sol) noexcept
{
    const std::size_t un = (std::size_t)unknowns;
    for (std::size_t i = 0; i < un; ++i)
        rhs[i] = -f[i];

    for (std::size_t j = 0; j < un; ++j)
    {
        const std::size_t p = (std::size_t)pivotRows[j];
        const double* pivotRowData = &a[p * un];
        const double pivot = pivotRowData[j];
        if (pivotUsable (pivot, upperStart[j], upperEnd[j],
                         [&] (std::size_t idx) { return pivotRowData[(std::size_t)upperCols[idx]]; })
            == 0)
            return false;

        const double inv = 1.0 / pivot;
        for (std::size_t e = elimStart[j]; e < elimStart[j + 1]; ++e)
            eliminateDenseRow (a, rhs, un, (std::size_t)elimRows[e], p, j, inv, upperCols, upperStart[j],
                               upperEnd[j]);
    }

    backSubstituteDense (un, a, rhs, pivotRows, upperStart, upperEnd, upperCols, sol);
    return true;
}
