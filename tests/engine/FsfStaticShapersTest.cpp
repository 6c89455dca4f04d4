#include "engine/dsp/FsfStaticModel.h"
#include "engine/dsp/PreampEngine.h"
#include "engine/dsp/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace fsf_static_shapers_test
{
using dsp::FsfStaticModel;
using dsp::InstructionSet;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/** Shaper inputs: both signs of magnitudes 2^-1074 to 2^1023 on a logarithmic grid, a dense
    sweep of [-40, 40] (every branch of tanh, expm1, exp and log1p the drives reach), the points
    where those branches meet, and zeros, infinities, NaN and the extremes of double. */
std::vector<double> shaperInputs()
{
    std::vector<double> xs;
    std::mt19937_64 rng (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 20000; ++i)
    {
        const double x = std::exp2 (-1074.0 + 2097.0 * unit (rng));
        xs.push_back ((i & 1) != 0 ? -x : x);
    }
    for (double x = -40.0; x <= 40.0; x += 40.0 * 2.7e-5)
        xs.push_back (x);
    // |drive u| at 1 and 22 (tanh's branches), 2 |drive u| at ln2 / 2 multiples, 20 and 56 ln2
    // (expm1's k branches) and at 708 (exp's fast range) for each drive.
    for (double drive :
         {FsfStaticModel::firstDrive, FsfStaticModel::secondDrive, FsfStaticModel::shaperDrive})
        for (double a : {1.0, 22.0, 0.5 * std::log (2.0), 0.75 * std::log (2.0), 10.0 * std::log (2.0),
                         28.0 * std::log (2.0), 354.0, 1e-10, 0x1p-20})
            for (double s : {-1.0, 1.0})
            {
                const double x = s * a / drive;
                xs.insert (xs.end(), {x, std::nextafter (x, inf), std::nextafter (x, -inf)});
            }
    xs.insert (xs.end(), {0.0, -0.0, inf, -inf, nan, -nan, std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min()});
    return xs;
}

using Shapers = void (*) (const double*, double*, double*, int, InstructionSet);

struct ShaperCase
{
    const char* name;
    Shapers shapers;
};

const ShaperCase shaperCases[]{
    {"first shaper", &FsfStaticModel::firstShapers},
    {"second shaper", &FsfStaticModel::secondShapers},
};

// The AVX2 shapers give every lane the bits of the SSE2 ones, whatever the lanes beside it and
// however many lanes a call holds (a short call pads its last register).
TEST (FsfStaticShapers, AvxLanesGiveTheBitsOfTheTwoLaneForm)
{
    if (!dsp::processorHasAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    const auto xs = shaperInputs();
    const int n = (int)xs.size();
    for (const auto& sc : shaperCases)
    {
        SCOPED_TRACE (sc.name);
        std::vector<double> y2 (xs.size()), Y2 (xs.size()), y4 (xs.size()), Y4 (xs.size());
        sc.shapers (xs.data(), y2.data(), Y2.data(), n, InstructionSet::sse2);
        sc.shapers (xs.data(), y4.data(), Y4.data(), n, InstructionSet::avx2);
        int mismatches = 0;
        for (size_t i = 0; i < xs.size() && mismatches < 10; ++i)
            if (std::bit_cast<std::uint64_t> (y2[i]) != std::bit_cast<std::uint64_t> (y4[i])
                || std::bit_cast<std::uint64_t> (Y2[i]) != std::bit_cast<std::uint64_t> (Y4[i]))
            {
                ADD_FAILURE() << "u = " << xs[i] << ": y " << y2[i] << " vs " << y4[i] << ", Y " << Y2[i]
                              << " vs " << Y4[i];
                ++mismatches;
            }

        // Calls of 1 to 7 lanes starting anywhere in the inputs.
        for (int count = 1; count <= 7; ++count)
            for (int start = 0; start + count <= n; start += 997)
            {
                double y[7], Y[7];
                sc.shapers (xs.data() + start, y, Y, count, InstructionSet::avx2);
                for (int l = 0; l < count; ++l)
                {
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (y[l]),
                               std::bit_cast<std::uint64_t> (y2[(size_t)(start + l)]))
                        << "count " << count << " lane " << l << " u = " << xs[(size_t)(start + l)];
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (Y[l]),
                               std::bit_cast<std::uint64_t> (Y2[(size_t)(start + l)]))
                        << "count " << count << " lane " << l << " u = " << xs[(size_t)(start + l)];
                }
            }
    }
}

// The shapers' lanes against the curves written with the standard library: y = (0.62 tanh (1.15 u)
// + 0.38 tanh (2.2 u)) / 1.549 + 0.06 u^2 and y = tanh (1.35 v) / 1.35 + 0.08 v |v|, each with its
// antiderivative, on both instruction sets.
TEST (FsfStaticShapers, LanesFollowTheCurves)
{
    const auto lncosh = [] (double a) { return std::log (std::cosh (a)); };
    std::vector<double> xs;
    for (double x = -6.0; x <= 6.0; x += 0.0137)
        xs.push_back (x);
    const int n = (int)xs.size();
    for (InstructionSet isa : {InstructionSet::sse2, InstructionSet::avx2})
    {
        if (isa == InstructionSet::avx2 && !dsp::processorHasAvx2())
            continue;
        SCOPED_TRACE (isa == InstructionSet::avx2 ? "AVX2" : "SSE2");
        std::vector<double> y1 (xs.size()), Y1 (xs.size()), y2 (xs.size()), Y2 (xs.size());
        FsfStaticModel::firstShapers (xs.data(), y1.data(), Y1.data(), n, isa);
        FsfStaticModel::secondShapers (xs.data(), y2.data(), Y2.data(), n, isa);
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const double u = xs[i];
            SCOPED_TRACE (u);
            EXPECT_NEAR (y1[i],
                         (0.62 * std::tanh (1.15 * u) + 0.38 * std::tanh (2.2 * u)) / 1.549 + 0.06 * u * u,
                         1e-14);
            EXPECT_NEAR (Y1[i],
                         (0.62 * lncosh (1.15 * u) / 1.15 + 0.38 * lncosh (2.2 * u) / 2.2) / 1.549
                             + 0.02 * u * u * u,
                         1e-13);
            EXPECT_NEAR (y2[i], std::tanh (1.35 * u) / 1.35 + 0.08 * u * std::abs (u), 1e-14);
            EXPECT_NEAR (Y2[i], lncosh (1.35 * u) / (1.35 * 1.35) + 0.08 / 3.0 * u * u * std::abs (u), 1e-13);
        }
    }
}

// The stereo FSF block gives the same bits with either instruction set: loud noise with a moving
// then steady gain, extreme and non-finite samples, and a block length that leaves a partial chunk.
TEST (FsfStaticShapers, StereoBlockGivesTheSameBitsOnEveryInstructionSet)
{
    if (!dsp::processorHasAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    for (bool fallback : {false, true})
    {
        SCOPED_TRACE (fallback ? "circuit fallback" : "static");
        constexpr size_t n = 1029;
        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.5f);
        std::vector<float> l (n), r (n), gains (n);
        for (size_t i = 0; i < n; ++i)
        {
            l[i] = noise (rng);
            r[i] = 0.3f * noise (rng);
            gains[i] = i < 300 ? 0.5f + 0.05f * (float)i : 8.0f;
        }
        l[400] = std::numeric_limits<float>::quiet_NaN();
        r[401] = std::numeric_limits<float>::infinity();
        l[700] = 3e38f;
        r[1027] = -3e38f;

        std::vector<float> out[2][2]{{l, r}, {l, r}};
        int k = 0;
        for (InstructionSet isa : {InstructionSet::sse2, InstructionSet::avx2})
        {
            dsp::PreampEngine e;
            e.prepare (96000.0);
            e.type = dsp::PreampEngine::typeFsf;
            e.runStaticChangeActions();
            e.shaperInstructions = isa;
            // Two host blocks: the second starts mid-chunk.
            e.processStaticStereo (out[k][0].data(), out[k][1].data(), gains.data(), 517, fallback);
            e.processStaticStereo (out[k][0].data() + 517, out[k][1].data() + 517, gains.data() + 517,
                                   (int)n - 517, fallback);
            ++k;
        }
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (out[0][c][i]),
                           std::bit_cast<std::uint32_t> (out[1][c][i]))
                    << "channel " << c << " sample " << i;
        EXPECT_EQ (out[1][0][400], 0.0f);
        EXPECT_EQ (out[1][1][401], 0.0f);
    }
}
} // namespace fsf_static_shapers_test
