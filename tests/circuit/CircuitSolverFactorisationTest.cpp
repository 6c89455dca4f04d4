#include "circuit/CircuitSolver.h"
#include "tests/circuit/CircuitSolverProbe.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// A resistor between every pair of n free nodes and from each to a source: a dense pattern, so
// that the fixed pivot order may be tried on arbitrary dense matrices.
CircuitSolver makeDenseSolver (int n)
{
    CircuitSolver s;
    const int source = s.addFixedNode (1.0);
    std::vector<int> nodes;
    for (int i = 0; i < n; ++i)
        nodes.push_back (s.addNode());
    for (int i = 0; i < n; ++i)
    {
        s.addR (nodes[(size_t)i], source, 1000.0 + 10.0 * i, false);
        for (int j = i + 1; j < n; ++j)
            s.addR (nodes[(size_t)i], nodes[(size_t)j], 2000.0 + 7.0 * (i + j), false);
    }
    EXPECT_TRUE (s.prepare (96000.0));
    EXPECT_TRUE (CircuitSolverProbe::sparseReady (s));
    return s;
}

// |jac dx + f| for a matrix stored with columns in colOrder positions.
double residualNorm (const CircuitSolver& s, const std::vector<double>& jac, const std::vector<double>& f)
{
    const size_t n = (size_t)s.numUnknowns();
    double worst = 0.0;
    for (size_t r = 0; r < n; ++r)
    {
        double sum = f[r];
        for (size_t u = 0; u < n; ++u)
            sum += jac[r * n + (size_t)CircuitSolverProbe::colOrder (s)[u]] * CircuitSolverProbe::dx (s)[u];
        worst = std::max (worst, std::abs (sum));
    }
    return worst;
}
} // namespace

TEST (CircuitSolverFactorisation, BothFactorisationsSolveRandomWellConditionedSystems)
{
    for (const int n : {1, 3, 8, 17})
    {
        SCOPED_TRACE (n);
        CircuitSolver s = makeDenseSolver (n);
        ASSERT_EQ (s.numUnknowns(), n);
        std::mt19937 rng (1234u + (unsigned)n);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        const size_t un = (size_t)n;

        for (int trial = 0; trial < 20; ++trial)
        {
            SCOPED_TRACE (trial);
            std::vector<double> jac (un * un), f (un);
            for (size_t r = 0; r < un; ++r)
            {
                for (size_t c = 0; c < un; ++c)
                    jac[r * un + c] = uniform (rng);
                jac[r * un + (size_t)CircuitSolverProbe::colOrder (s)[r]] +=
                    (double)n + 1.0; // diagonally dominant
                f[r] = 10.0 * uniform (rng);
            }

            CircuitSolverProbe::jac (s) = jac;
            CircuitSolverProbe::f (s) = f;
            ASSERT_TRUE (CircuitSolverProbe::factorFixed (s));
            const std::vector<double> fixedDx = CircuitSolverProbe::dx (s);
            EXPECT_LT (residualNorm (s, jac, f), 1e-12);

            CircuitSolverProbe::jac (s) = jac;
            CircuitSolverProbe::f (s) = f;
            ASSERT_TRUE (CircuitSolverProbe::solveDynamic (s));
            EXPECT_LT (residualNorm (s, jac, f), 1e-12);
            for (size_t u = 0; u < un; ++u)
                EXPECT_NEAR (fixedDx[u], CircuitSolverProbe::dx (s)[u],
                             1e-12 * (1.0 + std::abs (CircuitSolverProbe::dx (s)[u])));
        }
    }
}

TEST (CircuitSolverFactorisation, FixedPivotTestAgainstTheLargestEntryOfThePivotRow)
{
    // pivot row [pivot, offDiagonal]; accepted only if |pivot| > 1e-9 rowMax and rowMax > 1e-290.
    struct Case
    {
        double pivot, offDiagonal;
        bool accepted;
    };
    const Case cases[] = {
        {1e-10, 1.0, false},  {-1e-10, 1.0, false}, {2e-9, 1.0, true}, {1e-9, 1.0, false},
        {1e-295, 0.0, false}, {1e-280, 0.0, true},  {1.0, 1e8, true},  {1.0, 2e9, false},
    };
    CircuitSolver s = makeDenseSolver (2);
    const int p = CircuitSolverProbe::pivotRow (s)[0];
    const int other = CircuitSolverProbe::pivotRow (s)[1];
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pivot);
        SCOPED_TRACE (c.offDiagonal);
        CircuitSolverProbe::jac (s) = {0.0, 0.0, 0.0, 0.0};
        CircuitSolverProbe::jac (s)[(size_t)p * 2 + 0] = c.pivot;
        CircuitSolverProbe::jac (s)[(size_t)p * 2 + 1] = c.offDiagonal;
        CircuitSolverProbe::jac (s)[(size_t)other * 2 + 0] = 1.0;
        CircuitSolverProbe::jac (s)[(size_t)other * 2 + 1] = 3.0;
        CircuitSolverProbe::f (s) = {1.0, 1.0};
        EXPECT_EQ (CircuitSolverProbe::factorFixed (s), c.accepted);
    }
}

TEST (CircuitSolverFactorisation, SingularSystemFailsPartialPivoting)
{
    CircuitSolver s = makeDenseSolver (3);
    std::fill (CircuitSolverProbe::jac (s).begin(), CircuitSolverProbe::jac (s).end(), 0.0);
    CircuitSolverProbe::jac (s)[0] = 1.0;
    CircuitSolverProbe::jac (s)[4] = 1e-301;
    CircuitSolverProbe::jac (s)[8] = 1.0;
    EXPECT_FALSE (CircuitSolverProbe::solveDynamic (s));
}

TEST (CircuitSolverFactorisation, RejectedPivotFallsBackToPartialPivoting)
{
    // node a: 1 ohm to b, g to ground; node b: 1 ohm to a, 1 ohm to a 1 V source.
    // Prepared with g = 1 (pivot row a for column a); then g = -(1 - 1e-10) leaves a pivot of
    // about 1e-10 beside the entry 1 and the fixed order is rejected.
    CircuitSolver s;
    const int source = s.addFixedNode (1.0), a = s.addNode(), b = s.addNode();
    s.addR (a, b, 1.0, false);
    const int rg = s.addR (a, 0, 1.0, true);
    s.addR (b, source, 1.0, false);
    ASSERT_TRUE (s.prepare (96000.0));
    ASSERT_TRUE (CircuitSolverProbe::sparseReady (s));
    ASSERT_EQ (CircuitSolverProbe::pivotRow (s)[0], CircuitSolverProbe::nodeUnknown (s)[(size_t)a]);

    const double g = -(1.0 - 1e-10);
    CircuitSolverProbe::resistors (s)[(size_t)rg].g = g;
    const auto fallbacksBefore = s.counters().sparseFallbacks;
    ASSERT_TRUE (CircuitSolverProbe::newton (s, 8, 1e-7, 1e9));
    EXPECT_GT (s.counters().sparseFallbacks, fallbacksBefore);

    // Analytic: (1 + g + gmin) va - vb = 0, -va + (2 + gmin) vb = 1. The diagonal 1 + g is a
    // cancellation to 1e-10, so b is only known to about 1e-6 relative.
    const double diag = 1.0 + g + CircuitSolverProbe::gmin (s);
    const double va = 1.0 / ((2.0 + CircuitSolverProbe::gmin (s)) * diag - 1.0), vb = diag * va;
    EXPECT_NEAR (s.nodeValue (a), va, 1e-9 * std::abs (va));
    EXPECT_NEAR (s.nodeValue (b), vb, 1e-5 * std::abs (vb));
}

TEST (CircuitSolverFactorisation, FixedOrderWithFillInAgreesOnASparseMesh)
{
    // A 5 x 5 resistor mesh: elimination in any order creates fill-in beyond the pattern, which
    // the fixed structure must have reserved.
    CircuitSolver s;
    const int source = s.addFixedNode (1.0);
    int grid[5][5];
    for (auto& row : grid)
        for (int& node : row)
            node = s.addNode();
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
        {
            if (c + 1 < 5)
                s.addR (grid[r][c], grid[r][c + 1], 100.0, false);
            if (r + 1 < 5)
                s.addR (grid[r][c], grid[r + 1][c], 150.0, false);
        }
    s.addR (grid[0][0], source, 10.0, false);
    s.addR (grid[4][4], 0, 10.0, false);
    ASSERT_TRUE (s.prepare (96000.0));
    ASSERT_TRUE (CircuitSolverProbe::sparseReady (s));

    const size_t n = (size_t)s.numUnknowns();
    std::mt19937 rng (99);
    std::uniform_real_distribution<double> uniform (0.5, 1.5);
    for (int trial = 0; trial < 10; ++trial)
    {
        SCOPED_TRACE (trial);
        // Random values on the structural pattern, diagonally dominant like a conductance matrix.
        std::vector<double> jac (n * n, 0.0), f (n);
        for (size_t r = 0; r < n; ++r)
        {
            double offSum = 0.0;
            for (size_t p = 0; p < n; ++p)
                if (CircuitSolverProbe::pattern (s)[r * n + p] != 0
                    && p != (size_t)CircuitSolverProbe::colOrder (s)[r])
                {
                    jac[r * n + p] = -uniform (rng);
                    offSum += -jac[r * n + p];
                }
            jac[r * n + (size_t)CircuitSolverProbe::colOrder (s)[r]] = offSum + uniform (rng);
            f[r] = uniform (rng) - 1.0;
        }
        CircuitSolverProbe::jac (s) = jac;
        CircuitSolverProbe::f (s) = f;
        ASSERT_TRUE (CircuitSolverProbe::factorFixed (s));
        const std::vector<double> fixedDx = CircuitSolverProbe::dx (s);
        EXPECT_LT (residualNorm (s, jac, f), 1e-12);
        CircuitSolverProbe::jac (s) = jac;
        CircuitSolverProbe::f (s) = f;
        ASSERT_TRUE (CircuitSolverProbe::solveDynamic (s));
        for (size_t u = 0; u < n; ++u)
            EXPECT_NEAR (fixedDx[u], CircuitSolverProbe::dx (s)[u],
                         1e-10 * (1.0 + std::abs (CircuitSolverProbe::dx (s)[u])));
    }
}
