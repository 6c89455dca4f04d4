#pragma once

#include "circuit/FixedPivotKernel.h"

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

    Two systems on the same schedule (the left and right twin of one circuit) can be solved as a
    pair: their values interleaved slot by slot, each instruction of the elimination works on both,
    and each lane gets exactly the operations of solve(), so the same results bit for bit. The
    elimination is one long chain of dependent operations; the pair runs two such chains in the
    time of about one.

    build() and reserve() allocate; rebuild(), refresh(), gatherLinear(), solve() and the paired
    calls do not, also in a copy.
*/
class FixedPivotLU
{
public:
    /** A fixed pivot is usable when its row's largest magnitude exceeds rowFloor and |pivot|
        exceeds pivotRatio times that magnitude; otherwise the order is rejected. */
    static constexpr double rowFloor = 1e-290;
    static constexpr double pivotRatio = 1e-9;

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

    /** Where the solutions go: the value of column position k to sol[indexOfPosition[k]] (n
        distinct indices below n; the identity, by column position, until set). Part of the
        schedule; kept by rebuilds. Allocates nothing. */
    void setSolutionOrder (const int* indexOfPosition) noexcept;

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

    /** Solves matrix * sol = -f; sol in the solution order. False at the first rejected pivot (the
        working matrix is then partly eliminated). */
    bool solve (const double* f, double* sol) noexcept;

    /** Solves the matrix of the last successful solve() for another right-hand side: sol = the
        solution of matrix * sol = -f, in the solution order, from the factors that solve left behind
        (the eliminated matrix and the reciprocal pivots), with the operations of its elimination
        applied to the new right-hand side. rhs receives n doubles of work. Valid only while no
        refresh(), rejected solve or rebuild has come after that solve. Allocates nothing. */
    void resolve (const double* f, double* rhs, double* sol) const noexcept;

    /** resolve() for lane `lane` (0 or 1) of the last successful paired solve held here, whose
        system was laneOwner's (this one for lane 0, the other of solvePair() for lane 1). The same
        results, bit for bit, as laneOwner.resolve() after laneOwner.solve() of that system. */
    void resolvePairLane (const FixedPivotLU& laneOwner, int lane, const double* f, double* rhs,
                          double* sol) const noexcept;

    /** Makes lane `lane` of the last successful paired solve held by holder this one's last
        solve: resolve() then gives, bit for bit, what holder.resolvePairLane (*this, lane, ...)
        gives. Needs sameSchedule (holder). Allocates nothing. */
    void takePairLane (const FixedPivotLU& holder, int lane) noexcept;

    /** Identifies the schedule: a copy shares it, every build or rebuild takes a new one. */
    std::uint64_t scheduleId() const noexcept { return idOfSchedule; }

    /** True when both are ready and other eliminates with exactly this schedule, so that the two
        can be solved as a pair. Compares the schedules; allocates nothing. */
    bool sameSchedule (const FixedPivotLU& other) const noexcept;

    /** Working matrix of a paired solve, held by lane 0: slot k of lane l at 2 k + l. */
    double* pairValues() noexcept { return pairLu.data(); }

    /** Resets the paired working matrix to the linear parts of this (lane 0) and other (lane 1).
        A solve writes only slots that change, so after the first reset for the present linear
        parts only those are reset. */
    void refreshPair (const FixedPivotLU& other) noexcept;

    /** solve() of lane 0 (this system, f0, into sol0) and of lane 1 (other's, f1, into sol1) from
        the paired working matrix: the same results as solve() on each, with ok0 and ok1 as its
        results. A lane whose pivot is rejected stops there; the other goes on alone. Needs
        sameSchedule (other). */
    void solvePair (const FixedPivotLU& other, const double* f0, double* sol0, bool& ok0, const double* f1,
                    double* sol1, bool& ok1) noexcept;

    //==============================================================================
    // Dense factorisations of a matrix a (n x n, rows by unknown, columns in position order) with
    // right-hand side -f: the operating-point search and the iterations that no compact order
    // solves use them. Each leaves a partly eliminated a and rhs behind, and writes the solution
    // into sol by column position. An entry of zero in the pivot column leaves its row alone.

    /** A partial-pivoting solve's pivot is usable from this magnitude on. */
    static constexpr double singularPivot = 1e-300;

    /** Gaussian elimination with partial pivoting (the first largest magnitude in the column).
        rowOrder receives the pivot row of each step and cols[start[j] .. end[j]) the column
        positions right of step j's pivot that were nonzero in its row (n * n entries of room).
        False when a pivot's magnitude is below singularPivot. Allocates nothing. */
    static bool solveDensePartialPivoting (int n, double* a, const double* f, double* rhs, int* rowOrder,
                                           std::size_t* start, std::size_t* end, int* cols,
                                           double* sol) noexcept;

    /** The schedule of a dense elimination with pivotRows over pattern (n * n bytes) and its
        fill-in: upperCols[upperStart[j] .. upperEnd[j]) are the column positions right of step j's
        pivot in its row, elimRows[elimStart[j] .. elimStart[j + 1]) the rows below it with an
        entry in column j. Allocates. */
    static void buildDenseSchedule (int n, const int* pivotRows, const std::uint8_t* pattern,
                                    std::vector<int>& upperCols, std::vector<std::size_t>& upperStart,
                                    std::vector<std::size_t>& upperEnd, std::vector<std::size_t>& elimStart,
                                    std::vector<int>& elimRows);

    /** Elimination with that schedule, each pivot tested as the compact solve tests it (rowFloor,
        pivotRatio); false at the first rejected pivot. Allocates nothing. */
    static bool solveDenseFixed (int n, double* a, const double* f, double* rhs, const int* pivotRows,
                                 const std::size_t* upperStart, const std::size_t* upperEnd,
                                 const int* upperCols, const std::size_t* elimStart, const int* elimRows,
                                 double* sol) noexcept;

    /** Pivot row of each step. */
    const std::vector<int>& pivotRows() const noexcept { return pivotRow; }

    /** The schedule as integers: sizes, then per step its pivot, row and ranges, every upper and
        eliminated entry and every update; two orders with the same signature do the same
        operations on the same slots. Allocates. */
    std::vector<int> signature() const;

    /** Takes the straight-line solves of kernel when its signature is this schedule's, and
        returns true; otherwise keeps the interpreted solves and returns false. Every build or
        rebuild drops the kernel. Compares without allocating. */
    bool attachKernel (const FixedPivotKernel& kernel) noexcept;

    /** The straight-line solves in use, or null. */
    const FixedPivotKernel* kernel() const noexcept { return straightLine; }

    std::size_t updateCount() const noexcept { return updateUsed; }

private:
    friend class FixedPivotKernelWriter;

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

        bool operator== (const Step&) const = default;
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

        bool operator== (const SlotPair&) const = default;
    };
    /** An eliminated entry with its updates: opTarget/opSource [varBegin, varEnd) take the
        multiplier, [varEnd, constEnd) add a precomputed product (its source is the product slot). */
    struct ElimRow
    {
        double fixedFactor = 0.0; ///< the multiplier when it never changes
        int slot = 0, index = 0;
        int varBegin = 0, varEnd = 0, constEnd = 0;
        bool changes = true;

        /** Equal apart from the value of fixedFactor. */
        bool sameSchedule (const ElimRow& o) const noexcept
        {
            return slot == o.slot && index == o.index && varBegin == o.varBegin && varEnd == o.varEnd
                   && constEnd == o.constEnd && changes == o.changes;
        }
    };

    bool construct (const int* pivotRows, const std::uint8_t* pattern) noexcept;
    template <typename Visit>
    void visitSignature (Visit&& visit) const;
    template <int stride>
    bool eliminateLane (const FixedPivotLU& lane, double* a, double* r, double* inv, std::size_t from,
                        double* sol) const noexcept;
    template <int stride, int rhsStride>
    void backSubstituteLane (const double* a, const double* r, const double* inv, double* sol) const noexcept;
    template <int stride>
    void resolveLane (const FixedPivotLU& lane, const double* a, const double* inv, const double* f,
                      double* r, double* sol) const noexcept;
    bool splitUnchanging() noexcept;
    void reservePairs();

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
    /** The last solve's reciprocal pivots (n), then the multiplier of every eliminated entry that
        changes, by its index among the eliminated entries (for resolve()). */
    std::vector<double> recip;
    std::vector<double> rhs;
    std::vector<int> solutionIndex; ///< see setSolutionOrder()
    /** The interpreted back substitutions' solution by column position, before it is put in the
        solution order. */
    mutable std::vector<double> positionSolution;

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
    std::uint64_t idOfSchedule = 0;
    std::uint64_t linearVersion = 0; ///< identifies the values of the last gatherLinear()
    std::vector<int> changingSlots;  ///< every slot a solve or a stamp writes, the spare one included
    std::size_t changingCount = 0;

    // Paired solves: interleaved working matrix, right-hand sides, reciprocal pivots and
    // multipliers (as recip), solutions.
    std::vector<double> pairLu, pairStart, pairRhs, pairRecip, pairSol;
    // The schedule's slots and indices doubled, as wide integers (a paired access is then a
    // single scaled load): per update, per eliminated entry, per upper entry.
    std::vector<std::ptrdiff_t> pairTarget, pairSource, pairElimSlot, pairElimIndex, pairUpperSlot,
        pairUpperIndex;
    // The linear versions of lane 0 and lane 1 that pairStart holds (interleaved luStart) and
    // whose unchanging values pairLu holds.
    std::uint64_t pairLinearOwn = 0, pairLinearOther = 0;

    const FixedPivotKernel* straightLine = nullptr; ///< generated solves of this schedule, or null
};
