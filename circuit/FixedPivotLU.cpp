#include "FixedPivotLU.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rowFloor = 1e-290; // the pivot row must hold more than this
constexpr double pivotRatio = 1e-9; // |pivot| must exceed this share of its row's largest entry

// Appends within the full-size storage; false when it is full.
template <typename T>
bool pushWithin (std::vector<T>& v, std::size_t& used, const T& value) noexcept
{
    if (used == v.size())
        return false;
    v[used++] = value;
    return true;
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
    recip.assign (un, 0.0);
    rhs.assign (un, 0.0);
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
    return rebuild (pivotRows, pattern);
}

bool FixedPivotLU::rebuild (const int* pivotRows, const std::uint8_t* pattern) noexcept
{
    isReady = construct (pivotRows, pattern);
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
            if (multiplierChanges[(std::size_t) (st.elimBegin + op.row)] != 0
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
            double rowMax = std::abs (pivot);
            for (int u = st.upperBegin; u < st.upperEnd; ++u)
                rowMax = std::max (rowMax, std::abs (a[upperPairs[(std::size_t)u].slot]));
            alwaysRejected = alwaysRejected || !(rowMax > rowFloor && std::abs (pivot) > pivotRatio * rowMax);
        }
        const double reciprocal = 1.0 / pivot;
        constRecip[j] = reciprocal;
        for (int e = st.elimBegin; e < st.elimEnd; ++e)
        {
            const double lead = a[elimPairs[(std::size_t)e].slot];
            constMultiplier[(std::size_t)e] = lead == 0.0 ? 0.0 : -lead * reciprocal;
            elimRows[(std::size_t)e].fixedFactor = constMultiplier[(std::size_t)e];
        }
        // The products of the constant updates (their sources, in the pivot row, are final), then
        // every update of the step, so that the unchanging slots end at their eliminated values.
        for (int k = st.constBegin; k < st.constEnd; ++k)
        {
            const ConstUpdate& op = constUpdates[(std::size_t)k];
            constProducts[(std::size_t)k] =
                a[op.source] * constMultiplier[(std::size_t) (st.elimBegin + op.row)];
        }
        for (int k = st.allBegin; k < st.allEnd; ++k)
        {
            const Update& op = allUpdates[(std::size_t)k];
            a[op.target] += a[op.source] * constMultiplier[(std::size_t) (st.elimBegin + op.row)];
        }
    }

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

    // Locals throughout: the stores into lu and rhs would otherwise make the compiler reload
    // every vector's data pointer.
    double* const a = lu.data();
    double* const inv = recip.data();
    const Step* const stepData = steps.data();
    const SlotPair* const upper = upperPairs.data();
    const ElimRow* const rows = elimRows.data();
    const int* const target = opTarget.data();
    const int* const source = opSource.data();

    if (alwaysRejected)
        return false;
    const double* const fixedRecip = constRecip.data();

    for (std::size_t j = 0; j < un; ++j)
    {
        const Step& st = stepData[j];
        const double pivot = a[st.pivotSlot];
        if (st.rowChanges)
        {
            double rowMax = std::abs (pivot);
            for (const SlotPair *u = upper + st.upperBegin, *uEnd = upper + st.upperEnd; u != uEnd; ++u)
                rowMax = std::max (rowMax, std::abs (a[u->slot]));
            if (!(rowMax > rowFloor && std::abs (pivot) > pivotRatio * rowMax))
                return false;
        }

        const double reciprocal = st.pivotChanges ? 1.0 / pivot : fixedRecip[j];
        inv[j] = reciprocal;
        const double pivotRhs = r[st.pivotRow];

        // A zero entry leaves its row alone.
        for (const ElimRow *row = rows + st.elimBegin, *rowEnd = rows + st.elimEnd; row != rowEnd; ++row)
        {
            double factor = row->fixedFactor;
            if (row->changes)
            {
                const double lead = a[row->slot];
                factor = lead == 0.0 ? 0.0 : -lead * reciprocal;
            }
            if (factor == 0.0)
                continue;
            r[row->index] += factor * pivotRhs;
            const int varEnd = row->varEnd, constEnd = row->constEnd;
            int k = row->varBegin;
            for (; k < varEnd; ++k)
                a[target[k]] += a[source[k]] * factor;
            for (; k < constEnd; ++k)
                a[target[k]] += a[source[k]]; // the product times the unit multiplier
        }
    }

    for (std::size_t k = un; k-- > 0;)
    {
        const Step& st = stepData[k];
        double sum = r[st.pivotRow];
        for (const SlotPair *u = upper + st.upperBegin, *uEnd = upper + st.upperEnd; u != uEnd; ++u)
            sum -= a[u->slot] * sol[u->index];
        sol[k] = sum * inv[k]; // a rounding-level change from sum / pivot, off the division chain
    }
    return true;
}
