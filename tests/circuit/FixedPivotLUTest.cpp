// FixedPivotLU against a dense solve: random sparse systems under arbitrary pivot orders, rebuilds
// within the reserved room (also in a copy), the pivot test and orders the pattern cannot hold.

#include "circuit/FixedPivotLU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace
{
/** A sparse n x n system whose entry (order[j], j) dominates its row, so that the pivot order
    `order` is well conditioned; about a quarter of the other entries are nonzero. */
struct SparseSystem
{
    int n = 0;
    std::vector<int> order;
    std::vector<std::uint8_t> pattern;
    std::vector<double> matrix, f;

    SparseSystem (int size, unsigned seed)
        : n (size)
    {
        const auto un = (size_t)n;
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        order.resize (un);
        std::iota (order.begin(), order.end(), 0);
        std::shuffle (order.begin(), order.end(), rng);
        pattern.assign (un * un, 0);
        matrix.assign (un * un, 0.0);
        f.resize (un);
        for (size_t r = 0; r < un; ++r)
        {
            f[r] = uniform (rng);
            for (size_t c = 0; c < un; ++c)
                if (uniform (rng) > 0.5)
                {
                    pattern[r * un + c] = 1;
                    matrix[r * un + c] = uniform (rng);
                }
        }
        for (size_t j = 0; j < un; ++j)
        {
            const size_t r = (size_t)order[j];
            pattern[r * un + j] = 1;
            matrix[r * un + j] = (double)n + 1.0 + uniform (rng);
        }
    }

    /** Largest |matrix sol + f| over the rows. */
    double residual (const std::vector<double>& sol) const
    {
        const auto un = (size_t)n;
        double worst = 0.0;
        for (size_t r = 0; r < un; ++r)
        {
            double sum = f[r];
            for (size_t c = 0; c < un; ++c)
                sum += matrix[r * un + c] * sol[c];
            worst = std::max (worst, std::abs (sum));
        }
        return worst;
    }
};

/** Loads the system's matrix as the linear part and solves it. */
bool solveWith (FixedPivotLU& lu, const SparseSystem& s, std::vector<double>& sol)
{
    lu.gatherLinear (s.matrix.data());
    lu.refresh();
    sol.assign ((size_t)s.n, 0.0);
    return lu.solve (s.f.data(), sol.data());
}
} // namespace

TEST (FixedPivotLU, SolvesRandomSparseSystemsUnderTheirPivotOrders)
{
    for (const int n : {1, 2, 5, 12, 30})
        for (unsigned seed = 1; seed <= 10; ++seed)
        {
            SCOPED_TRACE ("n " + std::to_string (n) + ", seed " + std::to_string (seed));
            const SparseSystem s (n, seed + 100u * (unsigned)n);
            FixedPivotLU lu;
            ASSERT_TRUE (lu.build (n, s.order.data(), s.pattern.data(), 0));
            EXPECT_EQ (lu.pivotRows(), s.order);
            std::vector<double> sol;
            ASSERT_TRUE (solveWith (lu, s, sol));
            EXPECT_LT (s.residual (sol), 1e-12);
        }
}

TEST (FixedPivotLU, RebuildsAnotherOrderWithinItsRoomAlsoInACopy)
{
    const int n = 20;
    const SparseSystem first (n, 7u), second (n, 8u);
    FixedPivotLU lu;
    lu.reserve (n, (size_t)n * (size_t)n * (size_t)n);
    EXPECT_FALSE (lu.ready());

    const FixedPivotLU copy = lu; // a copied solver must keep the room for rebuilds
    for (FixedPivotLU candidate : {lu, copy})
    {
        for (const SparseSystem* s : {&first, &second})
        {
            ASSERT_TRUE (candidate.rebuild (s->order.data(), s->pattern.data()));
            EXPECT_TRUE (candidate.ready());
            std::vector<double> sol;
            ASSERT_TRUE (solveWith (candidate, *s, sol));
            EXPECT_LT (s->residual (sol), 1e-12);
        }
    }
}

TEST (FixedPivotLU, RebuildThatDoesNotFitLeavesItNotReady)
{
    const int n = 20;
    const SparseSystem s (n, 3u);
    FixedPivotLU exact;
    ASSERT_TRUE (exact.build (n, s.order.data(), s.pattern.data(), 0));
    ASSERT_GT (exact.updateCount(), 1u);

    FixedPivotLU small;
    small.reserve (n, exact.updateCount() - 1);
    EXPECT_FALSE (small.rebuild (s.order.data(), s.pattern.data()));
    EXPECT_FALSE (small.ready());

    small.reserve (n, exact.updateCount());
    EXPECT_TRUE (small.rebuild (s.order.data(), s.pattern.data()));
}

TEST (FixedPivotLU, RejectsAPivotOutsideThePattern)
{
    // Rows 0 and 1 of a 2 x 2 diagonal pattern, pivoted in swapped order: (1, 0) is not there.
    const std::vector<std::uint8_t> pattern{1, 0, 0, 1};
    const std::vector<int> swapped{1, 0};
    FixedPivotLU lu;
    EXPECT_FALSE (lu.build (2, swapped.data(), pattern.data(), 0));
    EXPECT_FALSE (lu.ready());
}

TEST (FixedPivotLU, PivotTestRejectsSmallPivotsAndTinyRows)
{
    // Row 0 pivots column 0 beside the entry `offDiagonal`; row 1 is [1 3].
    struct Case
    {
        double pivot, offDiagonal;
        bool accepted;
    };
    const Case cases[] = {
        {1e-10, 1.0, false},  {-1e-10, 1.0, false}, {2e-9, 1.0, true}, {1e-9, 1.0, false},
        {1e-295, 0.0, false}, {1e-280, 0.0, true},  {1.0, 1e8, true},  {1.0, 2e9, false},
    };
    const std::vector<std::uint8_t> pattern{1, 1, 1, 1};
    const std::vector<int> order{0, 1};
    const std::vector<double> f{1.0, 1.0};
    FixedPivotLU lu;
    ASSERT_TRUE (lu.build (2, order.data(), pattern.data(), 0));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pivot);
        SCOPED_TRACE (c.offDiagonal);
        const std::vector<double> matrix{c.pivot, c.offDiagonal, 1.0, 3.0};
        lu.gatherLinear (matrix.data());
        lu.refresh();
        std::vector<double> sol (2);
        EXPECT_EQ (lu.solve (f.data(), sol.data()), c.accepted);
    }
}

TEST (FixedPivotLU, ZeroEntryInThePivotColumnLeavesItsRowAlone)
{
    // Lower-triangular 3 x 3 with a structural but zero entry at (2, 0): the solution must be
    // that of the system without it.
    const std::vector<std::uint8_t> pattern{1, 0, 0, 1, 1, 0, 1, 1, 1};
    const std::vector<double> matrix{2.0, 0.0, 0.0, 1.0, 4.0, 0.0, 0.0, -1.0, 5.0};
    const std::vector<double> f{-2.0, -9.0, -3.0};
    const std::vector<int> order{0, 1, 2};
    FixedPivotLU lu;
    ASSERT_TRUE (lu.build (3, order.data(), pattern.data(), 0));
    lu.gatherLinear (matrix.data());
    lu.refresh();
    std::vector<double> sol (3);
    ASSERT_TRUE (lu.solve (f.data(), sol.data()));
    // 2 a = 2; a + 4 b = 9; -b + 5 c = 3.
    EXPECT_DOUBLE_EQ (sol[0], 1.0);
    EXPECT_DOUBLE_EQ (sol[1], 2.0);
    EXPECT_DOUBLE_EQ (sol[2], 1.0);
}

TEST (FixedPivotLU, PrecomputedUnchangingPartGivesTheSameSolutionsBitForBit)
{
    // A random share of the positions changes between solves (written on top of the linear part
    // after refresh(), as the nonlinear stamps are); the rest is linear only. With the changing
    // positions declared, the unchanging part is eliminated once in gatherLinear(), which must not
    // change a single bit of the solutions.
    for (const int n : {2, 7, 16, 30})
        for (unsigned seed = 1; seed <= 8; ++seed)
        {
            SCOPED_TRACE ("n " + std::to_string (n) + ", seed " + std::to_string (seed));
            const SparseSystem s (n, seed + 1000u * (unsigned)n);
            const auto un = (size_t)n;
            std::mt19937 rng (seed);
            std::uniform_real_distribution<double> uniform (-1.0, 1.0);
            std::vector<std::uint8_t> changing (un * un, 0);
            std::vector<double> linear = s.matrix;
            for (size_t i = 0; i < un * un; ++i)
                if (s.pattern[i] != 0 && uniform (rng) > 0.3)
                {
                    changing[i] = 1;
                    linear[i] = 0.5 * s.matrix[i];
                }

            FixedPivotLU plain, folded;
            folded.setChangingPositions (n, changing.data());
            ASSERT_TRUE (plain.build (n, s.order.data(), s.pattern.data(), 0));
            ASSERT_TRUE (folded.build (n, s.order.data(), s.pattern.data(), 0));
            EXPECT_LE (folded.updateCount(), plain.updateCount());
            plain.gatherLinear (linear.data());
            folded.gatherLinear (linear.data());

            for (const double share : {0.5, 0.25, 0.75})
            {
                std::vector<double> solutions[2];
                FixedPivotLU* const lus[2] = {&plain, &folded};
                for (int k = 0; k < 2; ++k)
                {
                    FixedPivotLU& lu = *lus[k];
                    lu.refresh();
                    for (size_t i = 0; i < un * un; ++i)
                        if (changing[i] != 0)
                            lu.values()[lu.slots()[i]] += share * s.matrix[i];
                    solutions[k].assign (un, 0.0);
                    ASSERT_TRUE (lu.solve (s.f.data(), solutions[k].data()));
                }
                for (size_t c = 0; c < un; ++c)
                    EXPECT_EQ (solutions[0][c], solutions[1][c]) << "column " << c;
            }
        }
}

namespace
{
/** What a lane's solve must report in a twisted pair. */
enum class Outcome
{
    solved,
    rejected,
    either
};

/** A change to a paired system that a lane must survive exactly as it does alone. */
enum class Twist
{
    none,
    rejectLane0,    ///< a tiny middle pivot in lane 0
    rejectLane1,    ///< the same in lane 1
    rejectBoth,     ///< in both lanes
    zeroLead1,      ///< a changing entry below the middle pivot exactly zero in lane 1
    nan0,           ///< a NaN middle pivot in lane 0
    alwaysRejected1 ///< an unchanging middle pivot row whose pivot fails before any solve, lane 1
};

/**
    Two lanes of one schedule over a random sparse system of n unknowns: each lane with its own
    linear part (scaled by 1 + 0.1 l), its own changing values (share_l of the matrix) and its own
    f, the twist applied where it belongs. Lane 1 is built apart (the same schedule, not a copy).
*/
struct TwistedPair
{
    static constexpr double share[2] = {0.5, 0.3};

    SparseSystem s;
    Twist twist;
    std::size_t un, midStep, midPivot, zeroLeadPosition;
    std::vector<std::uint8_t> changing;
    std::vector<double> linear[2], f[2];
    FixedPivotLU lanes[2];

    TwistedPair (int n, unsigned seed, Twist t)
        : s (n, seed + 3000u * (unsigned)n)
        , twist (t)
        , un ((std::size_t)n)
        , midStep (un / 2)
        , midPivot ((std::size_t)s.order[midStep] * un + midStep)
        , zeroLeadPosition (un * un)
    {
        if (twist != Twist::none)
        {
            // Nothing reaches the middle pivot row before its step, so that a tiny pivot written
            // there is the one tested, against a unit entry at its right.
            const std::size_t row = (std::size_t)s.order[midStep];
            for (std::size_t c = 0; c < midStep; ++c)
                s.matrix[row * un + c] = 0.0;
            s.pattern[row * un + un - 1] = 1;
            s.matrix[row * un + un - 1] = 1.0;
        }
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        changing.assign (un * un, 0);
        for (std::size_t i = 0; i < un * un; ++i)
            changing[i] = s.pattern[i] != 0 && uniform (rng) > 0.4 ? 1 : 0;
        // Every pivot changes, so that the twists can reach one in the middle.
        for (std::size_t j = 0; j < un; ++j)
            changing[(std::size_t)s.order[j] * un + j] = 1;

        for (int l = 0; l < 2; ++l)
        {
            linear[l] = s.matrix;
            for (std::size_t i = 0; i < un * un; ++i)
                linear[l][i] *= changing[i] != 0 ? (1.0 - share[l]) : 1.0 + 0.1 * l;
            f[l] = s.f;
            for (auto& v : f[l])
                v *= 1.0 + 0.2 * l;
        }

        for (std::size_t m = midStep + 1; m < un && zeroLeadPosition == un * un; ++m)
            if (changing[(std::size_t)s.order[m] * un + midStep] != 0
                && s.pattern[(std::size_t)s.order[m] * un + midStep] != 0)
                zeroLeadPosition = (std::size_t)s.order[m] * un + midStep;
    }

    /** Builds both lanes; false when a build fails or the two do not pair. */
    ::testing::AssertionResult build()
    {
        const int n = (int)un;
        for (auto& lu : lanes)
        {
            lu.setChangingPositions (n, changing.data());
            if (!lu.build (n, s.order.data(), s.pattern.data(), 0))
                return ::testing::AssertionFailure() << "build failed";
        }
        if (lanes[0].scheduleId() == lanes[1].scheduleId())
            return ::testing::AssertionFailure() << "lanes share a schedule identity";
        if (!lanes[0].sameSchedule (lanes[1]))
            return ::testing::AssertionFailure() << "lanes do not pair";

        if (twist == Twist::alwaysRejected1 && n > 1)
        {
            // An unchanging row whose pivot fails the test before any solve.
            changing[midPivot] = 0;
            for (std::size_t c = 0; c < un; ++c)
                changing[(std::size_t)s.order[midStep] * un + c] = 0;
            for (auto& lu : lanes)
            {
                lu.setChangingPositions (n, changing.data());
                if (!lu.build (n, s.order.data(), s.pattern.data(), 0))
                    return ::testing::AssertionFailure() << "rebuild failed";
            }
            linear[1][midPivot] = 1e-14;
        }
        for (int l = 0; l < 2; ++l)
            lanes[l].gatherLinear (linear[l].data());
        return ::testing::AssertionSuccess();
    }

    /** The changing values of lane l written through `stride` into m, with the twist. */
    void writeChanging (double* m, int stride, const int* slots, int l) const
    {
        for (std::size_t i = 0; i < un * un; ++i)
            if (changing[i] != 0)
                m[stride * slots[i]] += share[l] * s.matrix[i];
        const bool reject = (twist == Twist::rejectLane0 && l == 0) || (twist == Twist::rejectLane1 && l == 1)
                            || twist == Twist::rejectBoth;
        if (reject)
            m[stride * slots[midPivot]] = 1e-14;
        if (twist == Twist::zeroLead1 && l == 1 && zeroLeadPosition < un * un)
            m[stride * slots[zeroLeadPosition]] = 0.0;
        if (twist == Twist::nan0 && l == 0)
            m[stride * slots[midPivot]] = std::nan ("");
    }

    /** solve() of lane l alone into sol; its result. */
    bool solveAlone (int l, std::vector<double>& sol)
    {
        lanes[l].refresh();
        writeChanging (lanes[l].values(), 1, lanes[l].slots(), l);
        sol.assign (un, 0.0);
        return lanes[l].solve (f[l].data(), sol.data());
    }

    /** Lane l's whole matrix (dense) as writeChanging() leaves it, for the twists none and
        zeroLead1. */
    std::vector<double> matrixOf (int l) const
    {
        std::vector<double> m = linear[l];
        for (std::size_t i = 0; i < un * un; ++i)
            if (changing[i] != 0)
                m[i] += share[l] * s.matrix[i];
        if (twist == Twist::zeroLead1 && l == 1 && zeroLeadPosition < un * un)
            m[zeroLeadPosition] = 0.0;
        return m;
    }

    /** solvePair() with lane 0 taken from lane0 (lanes[0] or a copy of it). */
    void solveAsPair (const FixedPivotLU& lane0, std::vector<double> (&sol)[2], bool (&ok)[2])
    {
        FixedPivotLU pairHolder = lane0;
        pairHolder.refreshPair (lanes[1]);
        for (int l = 0; l < 2; ++l)
        {
            writeChanging (pairHolder.pairValues() + l, 2, lanes[l].slots(), l);
            sol[l].assign (un, -1.0);
        }
        pairHolder.solvePair (lanes[1], f[0].data(), sol[0].data(), ok[0], f[1].data(), sol[1].data(), ok[1]);
    }
};

std::uint64_t bitsOf (double v)
{
    std::uint64_t b = 0;
    std::memcpy (&b, &v, sizeof b);
    return b;
}
} // namespace

TEST (FixedPivotLU, PairedSolveGivesEachLaneTheSolutionOfItsOwnSolveBitForBit)
{
    // Two lanes on one schedule: solvePair must give each lane exactly what solve() gives it,
    // also when one lane's pivot is rejected (the other goes on alone), a lane's changing entry
    // is exactly zero (its row is left alone in that lane only), a lane holds a NaN, or a lane is
    // rejected before any step. (twist, outcome of lane 0, outcome of lane 1) alone and paired.
    const struct
    {
        const char* name;
        Twist twist;
        Outcome lane0, lane1;
    } twists[] = {
        {"none", Twist::none, Outcome::solved, Outcome::solved},
        {"lane 0 rejected", Twist::rejectLane0, Outcome::rejected, Outcome::solved},
        {"lane 1 rejected", Twist::rejectLane1, Outcome::solved, Outcome::rejected},
        {"both rejected", Twist::rejectBoth, Outcome::rejected, Outcome::rejected},
        {"zero entry in lane 1", Twist::zeroLead1, Outcome::solved, Outcome::solved},
        {"NaN in lane 0", Twist::nan0, Outcome::either, Outcome::either},
        {"lane 1 rejected before any step", Twist::alwaysRejected1, Outcome::either, Outcome::rejected},
    };

    for (const int n : {3, 9, 16, 30})
        for (unsigned seed = 1; seed <= 6; ++seed)
            for (const auto& t : twists)
            {
                SCOPED_TRACE ("n " + std::to_string (n) + ", seed " + std::to_string (seed) + ", " + t.name);
                TwistedPair pair (n, seed, t.twist);
                ASSERT_TRUE (pair.build());
                const FixedPivotLU copy = pair.lanes[0];
                EXPECT_TRUE (copy.sameSchedule (pair.lanes[0]));

                std::vector<double> expected[2];
                bool expectedOk[2] = {};
                for (int l = 0; l < 2; ++l)
                {
                    expectedOk[l] = pair.solveAlone (l, expected[l]);
                    const Outcome want = l == 0 ? t.lane0 : t.lane1;
                    if (want != Outcome::either)
                    {
                        EXPECT_EQ (expectedOk[l], want == Outcome::solved) << "lane " << l << " alone";
                    }
                }

                for (const FixedPivotLU* lane0 : {static_cast<const FixedPivotLU*> (&pair.lanes[0]), &copy})
                {
                    std::vector<double> got[2];
                    bool ok[2] = {};
                    pair.solveAsPair (*lane0, got, ok);
                    for (int l = 0; l < 2; ++l)
                    {
                        SCOPED_TRACE ("lane " + std::to_string (l)
                                      + (lane0 == &copy ? ", lane 0 copied" : ""));
                        EXPECT_EQ (ok[l], expectedOk[l]);
                        if (!expectedOk[l])
                            continue;
                        for (std::size_t c = 0; c < pair.un; ++c)
                            EXPECT_EQ (bitsOf (got[l][c]), bitsOf (expected[l][c])) << "column " << c;
                    }
                }
            }
}

TEST (FixedPivotLU, ResolveSolvesAnotherRightHandSideWithTheFactorsOfTheLastSolve)
{
    // After a solve, resolve() must solve the same matrix for a new right-hand side (checked by
    // its residual against the dense matrix), give the solve's own solution bit for bit for the
    // same one, and read a paired lane's factors exactly as its own.
    for (const Twist twist : {Twist::none, Twist::zeroLead1})
        for (const int n : {3, 9, 16, 30})
            for (unsigned seed = 1; seed <= 4; ++seed)
            {
                SCOPED_TRACE ("n " + std::to_string (n) + ", seed " + std::to_string (seed)
                              + (twist == Twist::zeroLead1 ? ", zero entry in lane 1" : ""));
                TwistedPair pair (n, seed, twist);
                ASSERT_TRUE (pair.build());
                std::vector<double> work (pair.un), again (pair.un), paired (pair.un);

                FixedPivotLU holder = pair.lanes[0];
                holder.refreshPair (pair.lanes[1]);
                for (int l = 0; l < 2; ++l)
                    pair.writeChanging (holder.pairValues() + l, 2, pair.lanes[l].slots(), l);
                std::vector<double> pairSol[2] = {std::vector<double> (pair.un),
                                                  std::vector<double> (pair.un)};
                bool ok[2] = {};
                holder.solvePair (pair.lanes[1], pair.f[0].data(), pairSol[0].data(), ok[0], pair.f[1].data(),
                                  pairSol[1].data(), ok[1]);

                for (int l = 0; l < 2; ++l)
                {
                    SCOPED_TRACE ("lane " + std::to_string (l));
                    ASSERT_TRUE (ok[l]);
                    std::vector<double> solved;
                    ASSERT_TRUE (pair.solveAlone (l, solved));
                    const FixedPivotLU& lu = pair.lanes[l];

                    lu.resolve (pair.f[l].data(), work.data(), again.data());
                    for (std::size_t c = 0; c < pair.un; ++c)
                        EXPECT_EQ (bitsOf (again[c]), bitsOf (solved[c]))
                            << "same right-hand side, column " << c;

                    // g_i = cos (i + l): matrix * sol + g = 0 row by row.
                    std::vector<double> g (pair.un);
                    for (std::size_t i = 0; i < pair.un; ++i)
                        g[i] = std::cos ((double)i + (double)l);
                    lu.resolve (g.data(), work.data(), again.data());
                    const auto m = pair.matrixOf (l);
                    double worst = 0.0;
                    for (std::size_t r = 0; r < pair.un; ++r)
                    {
                        double sum = g[r];
                        for (std::size_t c = 0; c < pair.un; ++c)
                            sum += m[r * pair.un + c] * again[c];
                        worst = std::max (worst, std::abs (sum));
                    }
                    EXPECT_LT (worst, 1e-12);

                    holder.resolvePairLane (lu, l, g.data(), work.data(), paired.data());
                    for (std::size_t c = 0; c < pair.un; ++c)
                        EXPECT_EQ (bitsOf (paired[c]), bitsOf (again[c])) << "paired lane, column " << c;
                }
            }
}

namespace
{
/** A 2 x 2 system, pivot (0, 0) then (1, 1), whose elimination multiplier m = -a10 / a00 and
    solution of matrix x = -g are exact in binary. */
struct KnownSystem
{
    std::vector<double> matrix; // rows by unknown
    double multiplier;          // -a10 / a00
    std::vector<double> g, x;   // matrix x = -g
};

// a = [[2, 1], [6, 5]]: m = -3, u11 = 5 - 3 = 2; x = (3, -1), a x = (5, 13).
const KnownSystem systemA{{2.0, 1.0, 6.0, 5.0}, -3.0, {-5.0, -13.0}, {3.0, -1.0}};
// b = [[4, 2], [2, 3]]: m = -0.5, u11 = 3 - 1 = 2; x = (3, -1), b x = (10, 3).
const KnownSystem systemB{{4.0, 2.0, 2.0, 3.0}, -0.5, {-10.0, -3.0}, {3.0, -1.0}};

/** Loads a system as a stamping solver does: the unchanging positions as the linear part, the
    changing ones added on top of it after refresh(), into values at `stride` doubles apart. */
void loadKnown (FixedPivotLU& lu, const KnownSystem& s, const std::vector<std::uint8_t>& changing,
                double* values, int stride)
{
    std::vector<double> linear = s.matrix;
    for (std::size_t i = 0; i < 4; ++i)
        if (changing[i] != 0)
            linear[i] = 0.0;
    lu.gatherLinear (linear.data());
    lu.refresh();
    if (values == nullptr)
        values = lu.values();
    for (std::size_t i = 0; i < 4; ++i)
        if (changing[i] != 0)
            values[stride * lu.slots()[i]] += s.matrix[i];
}
} // namespace

TEST (FixedPivotLU, ResolveUsesTheMultiplierAndPivotsOfItsOwnLastSolve)
{
    // Two systems with multipliers -3 and -0.5 and pivots 2 and 4: resolve() after solving one
    // must give that one's solution, whichever positions change (so whether the multiplier comes
    // from the gathered linear part or from the solve), also right after the other system was
    // solved, and a paired lane must use its own system's factors.
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> changing; // rows by unknown
    };
    const Case cases[] = {
        {"nothing changes", {0, 0, 0, 0}},    {"the lead changes", {0, 0, 1, 0}},
        {"the pivot changes", {1, 0, 0, 0}},  {"the trailing entry changes", {0, 0, 0, 1}},
        {"everything changes", {1, 1, 1, 1}},
    };
    const std::vector<std::uint8_t> pattern (4, 1);
    const std::vector<int> order{0, 1};
    const std::vector<double> otherF{1.0, 1.0}; // the solves' right-hand side, not the resolves'

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        FixedPivotLU lu;
        lu.setChangingPositions (2, c.changing.data());
        ASSERT_TRUE (lu.build (2, order.data(), pattern.data(), 4));
        std::vector<double> sol (2), work (2), again (2);

        for (const KnownSystem* s : {&systemA, &systemB, &systemA})
        {
            SCOPED_TRACE ("multiplier " + std::to_string (s->multiplier));
            loadKnown (lu, *s, c.changing, nullptr, 1);
            ASSERT_TRUE (lu.solve (otherF.data(), sol.data()));
            lu.resolve (s->g.data(), work.data(), again.data());
            EXPECT_EQ (again, s->x);
        }

        // Lane l of the pair holds system l; then the lanes swapped.
        for (const bool swapped : {false, true})
        {
            SCOPED_TRACE (swapped ? "b in lane 0" : "a in lane 0");
            const KnownSystem* laneSystem[2] = {swapped ? &systemB : &systemA, swapped ? &systemA : &systemB};
            FixedPivotLU lanes[2] = {lu, lu};
            for (int l = 0; l < 2; ++l)
                loadKnown (lanes[l], *laneSystem[l], c.changing, nullptr, 1);
            FixedPivotLU holder = lanes[0];
            holder.refreshPair (lanes[1]);
            for (int l = 0; l < 2; ++l)
                for (std::size_t i = 0; i < 4; ++i)
                    if (c.changing[i] != 0)
                        holder.pairValues()[l + 2 * lanes[l].slots()[i]] += laneSystem[l]->matrix[i];
            std::vector<double> sol1 (2);
            bool ok0 = false, ok1 = false;
            holder.solvePair (lanes[1], otherF.data(), sol.data(), ok0, otherF.data(), sol1.data(), ok1);
            ASSERT_TRUE (ok0 && ok1);
            for (int l = 0; l < 2; ++l)
            {
                SCOPED_TRACE ("lane " + std::to_string (l));
                holder.resolvePairLane (l == 0 ? holder : lanes[1], l, laneSystem[l]->g.data(), work.data(),
                                        again.data());
                EXPECT_EQ (again, laneSystem[l]->x);
            }
        }
    }
}

TEST (FixedPivotLU, DifferentSchedulesDoNotPair)
{
    const SparseSystem s (12, 77);
    std::vector<int> otherOrder = s.order;
    std::swap (otherOrder[3], otherOrder[4]);
    std::vector<std::uint8_t> pattern = s.pattern;
    for (size_t j = 0; j < 12; ++j)
        pattern[(size_t)otherOrder[j] * 12 + j] = 1;
    FixedPivotLU a, b, unbuilt;
    ASSERT_TRUE (a.build (12, s.order.data(), pattern.data(), 0));
    ASSERT_TRUE (b.build (12, otherOrder.data(), pattern.data(), 0));
    EXPECT_FALSE (a.sameSchedule (b));
    EXPECT_FALSE (a.sameSchedule (unbuilt));
    EXPECT_TRUE (a.sameSchedule (a));
}
