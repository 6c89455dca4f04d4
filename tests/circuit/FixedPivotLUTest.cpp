// FixedPivotLU against a dense solve: random sparse systems under arbitrary pivot orders, rebuilds
// within the reserved room (also in a copy), the pivot test and orders the pattern cannot hold.

#include "FixedPivotLU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
