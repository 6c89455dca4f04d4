#include "engine/dsp/LegKernels.h"
#include "engine/dsp/StaticStages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace leg_kernels_test
{
constexpr int lanes = dsp::shaping::legKernelLanes;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Lane
{
    double a, b;
};

/** Every leg argument with every b: a dense irregular sweep where the legs work, a coarse one
    far past the exponent limit and the exp fast range, and the extremes. */
std::vector<Lane> legCases()
{
    std::vector<double> as;
    for (double a = -60.0; a <= 60.0; a += 0.0173205)
        as.push_back (a);
    for (double a = -1500.0; a <= 1500.0; a += 0.918273)
        as.push_back (a);
    for (double a = 1e-300; a < 1.0; a *= 3.7)
    {
        as.push_back (a);
        as.push_back (-a);
    }
    for (double a : {0.0, -0.0, 0x1p-1074, -0x1p-1074, 20.0, -20.0, 708.0, -708.0, -745.2,
                     std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), inf, -inf, nan})
        as.push_back (a);

    // b >= 0 in the model (beta = 20 / R - 1, 0 to 19); the threshold of the logarithmic start
    // (1e-9) on both sides, and values past the model's range for the pin.
    const double bs[]{0.0,  -0.0, 1e-12, 1e-9, 1.0000001e-9, 0.05, 0.5, 1.0,
                      3.66, 19.0, 19.5,  1e6,  inf,          nan,  -1.0};
    std::vector<Lane> cases;
    for (double a : as)
        for (double b : bs)
            cases.push_back ({a, b});
    return cases;
}

using Solve = void (*) (const double (&)[lanes], const double (&)[lanes], double (&)[lanes]);

/** Runs every case through `solve` legKernelLanes lanes at a time, each case in a different lane
    position on each of two passes (so its neighbours vary), and checks its bits against the
    single-lane solve. */
void expectSameBitsAsOneLane (const std::vector<Lane>& cases, Solve solve)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const size_t offset = pass == 0 ? 0 : 7; // a different lane position for each case
        for (size_t start = 0; start < cases.size(); start += lanes)
        {
            double a[lanes], b[lanes], E[lanes];
            size_t which[lanes];
            for (size_t l = 0; l < (size_t)lanes; ++l)
            {
                which[l] = (start + l + offset) % cases.size();
                a[l] = cases[which[l]].a;
                b[l] = cases[which[l]].b;
            }
            solve (a, b, E);
            for (size_t l = 0; l < (size_t)lanes; ++l)
            {
                const double expected = dsp::shaping::solveLeg (a[l], b[l]);
                ASSERT_EQ (std::bit_cast<std::uint64_t> (E[l]), std::bit_cast<std::uint64_t> (expected))
                    << "a " << a[l] << " b " << b[l] << " lane " << l << ": " << E[l] << " vs " << expected;
            }
        }
    }
}

void viaTwoLanes (const double (&a)[lanes], const double (&b)[lanes], double (&E)[lanes])
{
    dsp::shaping::solveLegLanes (a, b, E);
}

#if defined(CORVANE_HAS_AVX2_KERNELS)
void viaAvx2 (const double (&a)[lanes], const double (&b)[lanes], double (&E)[lanes])
{
    dsp::shaping::solveLegsAvx2 (a, b, E);
}
#endif
} // namespace leg_kernels_test

using namespace leg_kernels_test;

TEST (LegKernels, TwoLaneAndDispatchedFormsGiveTheBitsOfTheSingleLaneSolve)
{
    const auto cases = legCases();
    {
        SCOPED_TRACE ("two-lane form");
        expectSameBitsAsOneLane (cases, viaTwoLanes);
    }
    {
        SCOPED_TRACE ("dispatched form");
        expectSameBitsAsOneLane (cases, dsp::shaping::solveLegs);
    }
}

TEST (LegKernels, FourLaneFormGivesTheBitsOfTheTwoLaneForm)
{
#if defined(CORVANE_HAS_AVX2_KERNELS)
    if (!dsp::processorHasAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    expectSameBitsAsOneLane (legCases(), viaAvx2);
#else
    GTEST_SKIP() << "the build has no AVX2 kernels";
#endif
}
