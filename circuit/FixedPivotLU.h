#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/**
    Sparse LU factorisation of a square system with a pivot order fixed in advance, held in compact
    form: every position of the filled pattern (the structural pattern plus the fill-in of the
    order) has a slot, and the elimination runs from flat per-step schedules of slot indices.

    Each entry receives the same updates in the same order as a dense row-by-row elimination with
    the same pivot rows; a zero entry in the pivot column leaves its row alone. A step is accepted
    only when its pivot row holds more than 1e-290 and |pivot| > 1e-9 of the row's largest entry.
    The back substitution multiplies by the reciprocal pivots of the elimination.

    Positions are dense indices row * n + column position. Slot count() takes every position
    outside the pattern, so that stamping through slots() never writes out of bounds.

    build() and reserve() allocate; rebuild(), refresh(), gatherLinear() and solve() do not, also
    in a copy.
*/
class FixedPivotLU
{
public:
    /** Sizes for n unknowns and builds the schedule of pivotRows over pattern (n * n bytes). Keeps
        room for rebuilds with up to updateCapacity updates. Returns false for a pivot outside the
        pattern. */
    bool build (int n, const int* pivotRows, const std::uint8_t* pattern, std::size_t updateCapacity);

    /** Sizes for n unknowns with room for rebuilds of up to updateCapacity updates; not ready. */
    void reserve (int n, std::size_t updateCapacity);

    /** Builds the schedule of another pivot order within the reserved room; false, and not ready,
        when it does not fit or a pivot lies outside the pattern. */
    bool rebuild (const int* pivotRows, const std::uint8_t* pattern) noexcept;

    /** Marks the positions (dense, n * n bytes) whose values change between solves; every other
        position holds only its linear part. The elimination work that depends on unchanging
        values alone is then done once by gatherLinear() instead of in every solve, with the
        same results. Null, or never set: everything changes. Takes effect at the next build or
        rebuild. Allocates. */
    void setChangingPositions (int unknowns, const std::uint8_t* mask);

    /** Forgets the schedule; ready() turns false. */
    void clear() noexcept { isReady = false; }

    bool ready() const noexcept { return isReady; }

    /** Takes the linear part of the matrix (dense, n * n) into the slots. */
    void gatherLinear (const double* jacLinear) noexcept;

    /** Resets the working matrix to the linear part. */
    void refresh() noexcept;

    /** Working matrix by slot, and the slot of every dense position. */
    double* values() noexcept { return lu.data(); }
    const int* slots() const noexcept { return slotOf.data(); }
    /** A slot outside the pattern that no solve reads; refresh() resets it. */
    int spareSlot() const noexcept { return (int)slotCount; }

    /** Solves matrix * sol = -f; sol by column position. False at the first rejected pivot (the
        working matrix is then partly eliminated). */
    bool solve (const double* f, double* sol) noexcept;

    /** Pivot row of each step. */
    const std::vector<int>& pivotRows() const noexcept { return pivotRow; }

    std::size_t updateCount() const noexcept { return updateUsed; }

private:
    struct Step
    {
        bool pivotChanges = true; ///< else its reciprocal is precomputed
        bool rowChanges = true;   ///< else its pivot test is precomputed
        int constBegin = 0;       ///< range in constUpdates
        int constEnd = 0;
        int allBegin = 0; ///< range in allUpdates: every update of the step
        int allEnd = 0;
        int pivotSlot = 0;
        int pivotRow = 0;   ///< unknown of the pivot row (its rhs entry)
        int upperBegin = 0; ///< range in upperPairs: the pivot row right of the pivot
        int upperEnd = 0;
        int elimBegin = 0; ///< range in elimPairs: the rows below with a nonzero in the column
        int elimEnd = 0;
    };
    /** a[target] += a[source] * multiplier[row], row counted within the step. */
    struct Update
    {
        int target = 0, source = 0, row = 0;
    };
    /** An update whose factors never change: its product, kept in slot `product` after the
        matrix, is added with the unit multiplier. */
    struct ConstUpdate
    {
        int target = 0, product = 0, source = 0, row = 0;
    };
    /** A slot with a column position (pivot row) or an rhs row (eliminated entry). */
    struct SlotPair
    {
        int slot = 0, index = 0;
    };
    /** An eliminated entry with its updates: opTarget/opSource [varBegin, varEnd) take the
        multiplier, [varEnd, constEnd) add a precomputed product (its source is the product slot). */
    struct ElimRow
    {
        double fixedFactor = 0.0; ///< the multiplier when it never changes
        int slot = 0, index = 0;
        int varBegin = 0, varEnd = 0, constEnd = 0;
        bool changes = true;
    };

    bool construct (const int* pivotRows, const std::uint8_t* pattern) noexcept;
    bool splitUnchanging() noexcept;

    // The schedule vectors keep their full reserved size, with the used lengths counted apart, so
    // that a copied solver keeps its room for rebuilds.
    int n = 0;
    bool isReady = false;
    std::size_t slotCount = 0, upperCount = 0, elimCount = 0, updateUsed = 0;
    std::vector<int> pivotRow;
    std::vector<std::uint8_t> filled;
    std::vector<int> slotOf, slotPosition;
    std::vector<double> lu, luLinear;
    std::vector<Step> steps;
    std::vector<SlotPair> upperPairs, elimPairs;
    std::vector<ElimRow> elimRows;
    std::vector<int> opTarget, opSource;
    std::vector<double> recip, rhs;

    // Work on unchanging values, done by gatherLinear(): slotChanges per slot; per eliminated
    // entry, whether its multiplier changes and, if not, its value (0 for a zero entry, whose row
    // is left alone); per step the reciprocal pivot; the products of the constant updates; and the
    // matrix refresh() starts from, with every unchanging slot at its eliminated value.
    std::vector<std::uint8_t> changing;
    std::vector<std::uint8_t> slotChanges, multiplierChanges;
    std::vector<double> constMultiplier, constRecip, constProducts, luStart, scratch;
    std::vector<ConstUpdate> constUpdates;
    std::vector<Update> allUpdates;
    std::size_t constUsed = 0;
    bool alwaysRejected = false;
};
