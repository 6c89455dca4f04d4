#pragma once

// The lane operations of the fixed-pivot eliminations, shared by FixedPivotLU's interpreted solves
// and the straight-line kernels generated from its schedules, so that both take the same
// operations on every value: one lane (double) or the two lanes of a pair (Pair), each lane with
// the IEEE operation of the scalar code.

#include "circuit/FixedPivotLU.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>
#endif

namespace fixed_pivot_lanes
{
// Two doubles worked on together; each lane takes the IEEE operation of the scalar code, so the
// results are those of the scalar code, lane by lane. Loads and stores need only double alignment.
typedef double Pair __attribute__ ((vector_size (16), aligned (8)));

inline Pair loadPair (const double* p) noexcept
{
    return *reinterpret_cast<const Pair*> (p);
}

inline void storePair (double* p, Pair v) noexcept
{
    *reinterpret_cast<Pair*> (p) = v;
}

// The multiplier that eliminates the entry `lead` below a pivot of reciprocal `reciprocal`:
// -lead / pivot as -lead * reciprocal, and exactly 0 for a zero entry, whose row is then left
// alone. Lane by lane for a Pair.
template <typename T>
inline T eliminationMultiplier (T lead, T reciprocal) noexcept
{
    return lead == 0.0 ? T{} : -lead * reciprocal;
}

// eliminationMultiplier below a pivot that passed the pivot test, whose reciprocal is finite:
// -lead * reciprocal, a zero of either sign for a zero entry, which leaves its row alone all the
// same (the rows go by multiplier != 0, and a zero multiplier's sign reaches nothing else).
template <typename T>
inline T usableMultiplier (T lead, T reciprocal) noexcept
{
    return -lead * reciprocal;
}

// The multiplier of eliminated entry `row` in a system whose values sit `stride` doubles apart,
// below a usable pivot: the one fixed when the system's linear part was gathered (laneRow, the
// same entry of the system's own schedule) when the entry never changes, else from the entry's
// present value.
template <int stride, typename ElimRow>
inline double rowMultiplier (const ElimRow& row, const ElimRow& laneRow, const double* a,
                             double reciprocal) noexcept
{
    double factor = laneRow.fixedFactor;
    if (row.changes)
        factor = usableMultiplier (a[stride * row.slot], reciprocal);
    return factor;
}

// One lane (double) or both lanes of a pair (Pair) at p.
inline void loadLanes (const double* p, double& v) noexcept
{
    v = *p;
}

inline void loadLanes (const double* p, Pair& v) noexcept
{
    v = loadPair (p);
}

template <typename V>
inline V lanesAt (const double* p) noexcept
{
    V v;
    loadLanes (p, v);
    return v;
}

inline void storeLanes (double* p, double v) noexcept
{
    *p = v;
}

inline void storeLanes (double* p, Pair v) noexcept
{
    storePair (p, v);
}

// Eliminates one row against the pivot row with the multiplier `factor`: its right-hand side
// entry takes factor times the pivot row's, then a[target[k]] += a[source[k]] * factor for k in
// [row.varBegin, row.varEnd) and a[target[k]] += a[source[k]] (a precomputed product times the
// unit multiplier) up to row.constEnd, where index i stands for a + scale * i. V is one lane
// (double) or the two lanes of a pair (Pair), each lane taking the same operations.
template <int scale, typename Index, typename Row, typename V>
inline void eliminateRow (double* a, double* rhsEntry, const Index* target, const Index* source,
                          const Row& row, V factor, V pivotRhs) noexcept
{
    storeLanes (rhsEntry, lanesAt<V> (rhsEntry) + factor * pivotRhs);
    const int varEnd = row.varEnd, constEnd = row.constEnd;
    int k = row.varBegin;
    for (; k < varEnd; ++k)
        storeLanes (a + scale * target[k],
                    lanesAt<V> (a + scale * target[k]) + lanesAt<V> (a + scale * source[k]) * factor);
    for (; k < constEnd; ++k)
        storeLanes (a + scale * target[k],
                    lanesAt<V> (a + scale * target[k]) + lanesAt<V> (a + scale * source[k]));
}

// Bit l set when lane l of a is greater than, or unequal to, lane l of b (the scalar operators),
// read from the registers: going through memory would put a store-to-load round trip in front
// of every branch on a lane.
inline int greaterMask (Pair a, Pair b) noexcept
{
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
    return _mm_movemask_pd (_mm_cmpgt_pd (a, b));
#else
    return (a[0] > b[0] ? 1 : 0) | (a[1] > b[1] ? 2 : 0);
#endif
}

inline int unequalMask (Pair a, Pair b) noexcept
{
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
    return _mm_movemask_pd (_mm_cmpneq_pd (a, b));
#else
    return (a[0] != b[0] ? 1 : 0) | (a[1] != b[1] ? 2 : 0);
#endif
}

// |v|, and the larger of m and v as std::max (m, v) takes it ((m < v) ? v : m), lane by lane.
inline double magnitude (double v) noexcept
{
    return std::abs (v);
}

inline Pair magnitude (Pair v) noexcept
{
    return v < 0.0 ? -v : v;
}

inline double larger (double m, double v) noexcept
{
    return std::max (m, v);
}

inline Pair larger (Pair m, Pair v) noexcept
{
    return m < v ? v : m;
}

// 1 (bit l for lane l of a Pair) where a pivot of magnitude pivotMag in a row whose largest
// magnitude is rowMax is usable: rowMax > rowFloor and pivotMag > pivotRatio rowMax.
inline int usableMask (double rowMax, double pivotMag) noexcept
{
    return rowMax > FixedPivotLU::rowFloor && pivotMag > FixedPivotLU::pivotRatio * rowMax ? 1 : 0;
}

inline int usableMask (Pair rowMax, Pair pivotMag) noexcept
{
    const Pair floor = {FixedPivotLU::rowFloor, FixedPivotLU::rowFloor};
    return greaterMask (rowMax, floor) & greaterMask (pivotMag, FixedPivotLU::pivotRatio * rowMax);
}

// The pivot test of one step, lane by lane: the pivot against the largest magnitude of its row,
// the pivot and the entries right of it, entryAt (i) for i in [begin, end). Every fixed-order
// elimination, compact or dense, alone or paired, tests its pivots here.
template <typename V, typename Index, typename EntryAt>
inline int pivotUsable (V pivot, Index begin, Index end, EntryAt&& entryAt) noexcept
{
    const V pivotMag = magnitude (pivot);
    V rowMax = pivotMag;
    for (Index i = begin; i < end; ++i)
        rowMax = larger (rowMax, magnitude (entryAt (i)));
    return usableMask (rowMax, pivotMag);
}
} // namespace fixed_pivot_lanes
