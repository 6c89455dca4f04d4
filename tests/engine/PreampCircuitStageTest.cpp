#include "circuit/CircuitSolver.h"
#include "engine/dsp/PreampEngine.h"
#include "tests/engine/dsp/ServedHandOff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using dsp::PreampEngine;

namespace
{
/** A stand-in circuit that records what the stage asks of it. */
struct FakeCircuit
{
    static constexpr double maxDrive = 20.0;
    double drive = 0.0;
    int setDriveCalls = 0;
    double lastInput = 0.0;
    double nextOutput = 0.25;
    int restarts = 0;

    void setDrive (double d) noexcept
    {
        drive = d;
        ++setDriveCalls;
    }
    double processSample (double u) noexcept
    {
        lastInput = u;
        return nextOutput;
    }
    void restart() noexcept { ++restarts; }
};

/** The engine with its circuits built once for the whole suite (building and calibrating them
    simulates a few seconds of audio). */
struct CircuitStageTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        engine = std::make_unique<PreampEngine>();
        engine->prepare (96000.0);
        engine->prepareCircuits();
    }
    static void TearDownTestSuite() { engine.reset(); }
    static inline std::unique_ptr<PreampEngine> engine;

    /** A copy of the engine in the circuit grade of a type (1 to 4) at processing rate fs. */
    static std::unique_ptr<PreampEngine> copyFor (int type, double fs)
    {
        auto e = std::make_unique<PreampEngine> (*engine);
        e->setProcessingRate (fs);
        e->type = type;
        e->prepareCircuitGrade (type);
        return e;
    }
};

/** The solver counters of the circuit of a type (1 to 4) on a channel. */
CircuitSolver::Counters solverCounters (const PreampEngine& e, int type, size_t channel)
{
    switch (type)
    {
        case PreampEngine::typeNType:
            return e.nTypeCircuits[channel].solver.counters();
        case PreampEngine::typeBrit:
            return e.britCircuits[channel].solver.counters();
        case PreampEngine::typeFsf:
            return e.fsfCircuits[channel].solver.counters();
        default:
            return e.aTypeCircuits[channel].solver.counters();
    }
}
} // namespace

TEST (CircuitStage, StepCircuitGainLaw)
{
    auto engine = std::make_unique<PreampEngine>();
    FakeCircuit c;
    struct Row
    {
        double gain, x, expectDrive, expectInput;
    };
    // Gain up to maxDrive sets the circuit's drive; the rest multiplies the input.
    const Row rows[] = {
        {0.5, 0.1, 1.0, 0.1}, // attenuation happens before the stage: drive 1, factor 1
        {1.0, 0.1, 1.0, 0.1},      {7.0, 0.1, 7.0, 0.1},
        {20.0, 0.1, 20.0, 0.1},    {40.0, 0.1, 20.0, 0.2}, // drive 20, input doubled
        {100.0, -0.3, 20.0, -1.5},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.gain);
        EXPECT_EQ (engine->stepCircuit (c, 0, r.x, r.gain), 0.25);
        EXPECT_DOUBLE_EQ (c.drive, r.expectDrive);
        EXPECT_DOUBLE_EQ (c.lastInput, r.expectInput);
    }

    // A drive that moves by at most 1e-4 relative leaves the gain elements alone.
    engine->driveCache[1] = 0.0;
    engine->stepCircuit (c, 1, 0.1, 5.0);
    const int calls = c.setDriveCalls;
    engine->stepCircuit (c, 1, 0.1, 5.0 * (1.0 + 0.9e-4));
    EXPECT_EQ (c.setDriveCalls, calls);
    engine->stepCircuit (c, 1, 0.1, 5.0 * (1.0 + 1.1e-4));
    EXPECT_EQ (c.setDriveCalls, calls + 1);

    // A non-finite output gives exactly 0, restarts the circuit and forces the drive again.
    c.nextOutput = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (engine->stepCircuit (c, 1, 0.1, 5.0), 0.0);
    EXPECT_EQ (c.restarts, 1);
    EXPECT_EQ (engine->driveCache[1], 0.0);
    c.nextOutput = 0.5;
    const int before = c.setDriveCalls;
    EXPECT_EQ (engine->stepCircuit (c, 1, 0.1, 5.0), 0.5);
    EXPECT_EQ (c.setDriveCalls, before + 1);
}

TEST (CircuitStage, SubRateFilterIsAnEighthOrderButterworth)
{
    dsp::SubRateFilter f;
    const double fs = 192000.0, fc = 38400.0;
    f.design (fc, fs);
    auto gainDb = [&] (double freq)
    {
        const std::complex<double> z = std::polar (1.0, -2.0 * M_PI * freq / fs);
        std::complex<double> h = 1.0;
        for (size_t k = 0; k < 4; ++k)
        {
            const auto& c = f.sections[k].coeffs;
            h *= (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
        }
        return 20.0 * std::log10 (std::abs (h));
    };
    // Each cookbook section has gain Q at its corner; the Butterworth Qs multiply to 1/sqrt 2.
    EXPECT_NEAR (gainDb (fc), -3.0103, 1e-3);
    EXPECT_NEAR (gainDb (1000.0), 0.0, 1e-6);
    EXPECT_LT (gainDb (76800.0), -40.0);

    // The filter runs what its coefficients say: a unit step settles at the DC gain of 1.
    double y = 0.0;
    for (int i = 0; i < 2000; ++i)
        y = f.process (1.0);
    EXPECT_NEAR (y, 1.0, 1e-9);
}

// The four types' circuits are ready, and each of the eight runs the straight-line solves,
// residual and stamps generated for it.
TEST_F (CircuitStageTest, AllFourCircuitsAreReadyWithTheirGeneratedCode)
{
    for (int type = 1; type <= 4; ++type)
        EXPECT_TRUE (engine->circuitRuns (type)) << type;
    EXPECT_FALSE (engine->circuitRuns (0));
    EXPECT_FALSE (engine->circuitRuns (5));
    for (size_t c = 0; c < 2; ++c)
        for (const CircuitSolver* s : {&engine->nTypeCircuits[c].solver, &engine->britCircuits[c].solver,
                                       &engine->fsfCircuits[c].solver, &engine->aTypeCircuits[c].solver})
        {
            SCOPED_TRACE (testing::Message() << "channel " << c);
            EXPECT_NE (s->fixedPivotSchedule().kernel(), nullptr);
            EXPECT_NE (s->residualKernel(), nullptr);
            EXPECT_NE (s->stampKernel(), nullptr);
        }
}

TEST_F (CircuitStageTest, SubRateTable)
{
    struct Row
    {
        double fs;
        int subRate;
    };
    const Row rows[] = {{44100, 1},  {88200, 1},  {96000, 1},  {176400, 2},
                        {192000, 2}, {352800, 4}, {384000, 4}, {768000, 8}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.fs);
        engine->setProcessingRate (r.fs);
        engine->prepareCircuitGrade (PreampEngine::typeAType);
        EXPECT_EQ (engine->subRate, r.subRate);
        EXPECT_DOUBLE_EQ (engine->aTypeCircuits[0].solver.sampleRate(), r.fs / r.subRate);
    }
}

TEST_F (CircuitStageTest, NonFiniteInputGivesZeroThenNormalOutput)
{
    for (double fs : {96000.0, 192000.0})
        for (int type = 1; type <= 4; ++type)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << fs);
            engine->setProcessingRate (fs);
            engine->type = type;
            engine->prepareCircuitGrade (type);
            const int n = 480;
            std::vector<float> x (n), g (n, 2.0f);
            for (int i = 0; i < n; ++i)
                x[(size_t)i] = 0.3f * (float)std::sin (2.0 * M_PI * 1000.0 * i / fs);
            x[100] = std::numeric_limits<float>::quiet_NaN();
            x[101] = std::numeric_limits<float>::infinity();
            engine->processCircuitChannel (0, x.data(), g.data(), n);
            EXPECT_EQ (x[100], 0.0f);
            EXPECT_EQ (x[101], 0.0f);
            float peak = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (x[(size_t)i])) << i;
                if (i > 300)
                    peak = std::max (peak, std::abs (x[(size_t)i]));
            }
            EXPECT_NEAR (peak, 0.6f, 0.05f) << "after the bad samples the circuit plays 0.3 at gain 2 again";
        }
}

TEST_F (CircuitStageTest, UnityGainAtOneKilohertz)
{
    // Calibrated circuits pass a quiet 1 kHz tone at unity gain, also behind the sub-rate filters.
    for (double fs : {96000.0, 192000.0})
        for (int type = 1; type <= 4; ++type)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << fs);
            engine->setProcessingRate (fs);
            engine->type = type;
            engine->prepareCircuitGrade (type);
            const int n = (int)(fs * 0.1);
            std::vector<float> x (n), g (n, 1.0f);
            for (int i = 0; i < n; ++i)
                x[(size_t)i] = 0.01f * (float)std::sin (2.0 * M_PI * 1000.0 * i / fs);
            engine->processCircuitChannel (1, x.data(), g.data(), n);
            double sumXY = 0.0, sumXX = 0.0;
            for (int i = n / 2; i < n; ++i)
            {
                const double ref = 0.01 * std::sin (2.0 * M_PI * 1000.0 * i / fs);
                const double quad = 0.01 * std::cos (2.0 * M_PI * 1000.0 * i / fs);
                sumXY += x[(size_t)i] * ref;
                sumXX += x[(size_t)i] * quad;
            }
            const double gain = std::hypot (sumXY, sumXX) / (0.5 * 0.01 * 0.01 * (n - n / 2));
            EXPECT_NEAR (20.0 * std::log10 (std::abs (gain)), 0.0, 0.1);
        }
}

TEST_F (CircuitStageTest, EveryEngineGetsIdenticalCircuits)
{
    // A second engine takes a copy of the prepared circuits: it must play exactly like the first.
    auto other = std::make_unique<PreampEngine>();
    other->prepare (96000.0);
    other->prepareCircuits();
    EXPECT_EQ (other->circuitReady, engine->circuitReady);
    for (int type = 1; type <= 4; ++type)
    {
        SCOPED_TRACE (type);
        std::vector<float> a (2000), b (2000), g (2000, 8.0f);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = 0.2f * (float)std::sin (2.0 * M_PI * 440.0 * (double)i / 96000.0);
        for (auto* e : {engine.get(), other.get()})
        {
            e->setProcessingRate (96000.0);
            e->type = type;
            e->prepareCircuitGrade (type);
            e->processCircuitChannel (0, e == engine.get() ? a.data() : b.data(), g.data(), (int)a.size());
        }
        EXPECT_EQ (a, b);
    }
}

TEST_F (CircuitStageTest, StereoPathMatchesChannelByChannelBitForBit)
{
    // The left and right circuits stepped side by side must give exactly what running the
    // channels one after the other gives: at 96 kHz and behind the sub-rate filters at 192 kHz,
    // with the gain sweeping through drive changes, and with a NaN on the right channel only
    // (it restarts that circuit and, at 192 kHz, puts the two channels on different grids).
    for (double fs : {96000.0, 192000.0})
        for (int type = 1; type <= 4; ++type)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << fs);
            auto channelByChannel = copyFor (type, fs);
            auto stereo = copyFor (type, fs);

            const int n = 1500;
            std::vector<float> left (n), right (n), g (n);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t)i] = 0.3f * (float)std::sin (2.0 * M_PI * 1000.0 * i / fs);
                right[(size_t)i] = 0.5f * (float)std::sin (2.0 * M_PI * 700.0 * i / fs + 1.0);
                g[(size_t)i] = (float)std::pow (10.0, (i < 700 ? 0.0 : 34.0 * (i - 700) / 800.0) / 20.0);
            }
            right[301] = std::numeric_limits<float>::quiet_NaN();
            std::vector<float> l1 = left, r1 = right, l2 = left, r2 = right;

            for (int start = 0, size = 37; start < n; start += size, size = size * 2 % 301 + 1)
            {
                const int count = std::min (size, n - start);
                channelByChannel->processCircuitChannel (0, l1.data() + start, g.data() + start, count);
                channelByChannel->processCircuitChannel (1, r1.data() + start, g.data() + start, count);
                stereo->processCircuitStereo (l2.data() + start, r2.data() + start, g.data() + start, count);
            }
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (std::memcmp (&l1[(size_t)i], &l2[(size_t)i], sizeof (float)), 0) << "left " << i;
                ASSERT_EQ (std::memcmp (&r1[(size_t)i], &r2[(size_t)i], sizeof (float)), 0) << "right " << i;
            }
            EXPECT_EQ (r2[301], 0.0f);
            EXPECT_EQ (stereo->subPhase, channelByChannel->subPhase);

            EXPECT_GT (solverCounters (*stereo, type, 0).pairedIterations, 0u);
            EXPECT_EQ (solverCounters (*channelByChannel, type, 0).pairedIterations, 0u);
        }
}

TEST_F (CircuitStageTest, StereoPathAfterAnOddMonoBlockMatchesChannelByChannelBitForBit)
{
    // Paired steps, then the left channel alone for an odd number of samples, then both again:
    // behind the sub-rate filters the two channels are then on different grids, so the right
    // circuit steps alone right after paired steps. It must start those steps as it would after
    // steps alone: from the same prediction (counted), with the same bits.
    for (double fs : {96000.0, 192000.0})
        for (int type = 1; type <= 4; ++type)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << fs);
            auto channelByChannel = copyFor (type, fs);
            auto stereo = copyFor (type, fs);
            const int n = 3000, paired = 200, mono = 101;
            std::vector<float> left (n), right (n), g (n);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t)i] = 0.4f * (float)std::sin (0.03 * i);
                right[(size_t)i] = 0.7f * (float)std::sin (0.05 * i + 1.0);
                g[(size_t)i] = 1.0f + 49.0f * std::min (1.0f, (float)i / 300.0f);
            }
            std::vector<float> l1 = left, r1 = right, l2 = left, r2 = right;
            const int rest = n - paired - mono;
            stereo->processCircuitStereo (l2.data(), r2.data(), g.data(), paired);
            stereo->processCircuitChannel (0, l2.data() + paired, g.data() + paired, mono);
            stereo->processCircuitStereo (l2.data() + paired + mono, r2.data() + paired,
                                          g.data() + paired + mono, rest);
            channelByChannel->processCircuitChannel (0, l1.data(), g.data(), n);
            channelByChannel->processCircuitChannel (1, r1.data(), g.data(), paired);
            channelByChannel->processCircuitChannel (1, r1.data() + paired, g.data() + paired + mono, rest);
            EXPECT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * (size_t)n), 0);
            EXPECT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * (size_t)(paired + rest)), 0);

            EXPECT_EQ (solverCounters (*stereo, type, 1).predictedStarts,
                       solverCounters (*channelByChannel, type, 1).predictedStarts);
        }
}

TEST_F (CircuitStageTest, WorkerHandOffMatchesOneThreadBitForBit)
{
    // Two engines play one stream at maximum drive: one runs every block on the calling thread,
    // the other hands channel 1 of every block of 40 circuit steps or more to a worker thread.
    // The stream prepares at three rates (sub-rates 1, 2 and 4), changes the type between
    // blocks, turns the grade off and on, and has blocks below the threshold, a mono block and a
    // NaN on channel 1. The caller flushes denormals, as the processor does.
    auto oneThread = std::make_unique<PreampEngine> (*engine);
    auto twoThreads = std::make_unique<PreampEngine> (*engine);
    ServedHandOff worker;
    twoThreads->circuitWorker = &worker.handOff;
    twoThreads->minimumHandOffSteps = 40;

    struct Block
    {
        int type;
        bool hq;
        int channels;
        int n;
    };
    std::vector<Block> blocks;
    for (int type = 1; type <= 4; ++type)
        for (int n : {200, 16, 500, 7, 260})
            blocks.push_back ({type, true, 2, n});
    blocks.insert (blocks.begin() + 7, {3, false, 2, 300});
    blocks.insert (blocks.begin() + 12, {3, true, 1, 300});

    const auto callerMode = dsp::FloatingPointMode::current();
    callerMode.flushingDenormals().apply();
    std::uint64_t stereoCircuitBlocks = 0;
    long t = 0;
    for (double rate : {96000.0, 192000.0, 384000.0})
    {
        for (auto* e : {oneThread.get(), twoThreads.get()})
        {
            e->prepare (rate, 500);
            e->gainDb = 34.0f;
        }
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto& block = blocks[b];
            SCOPED_TRACE (testing::Message() << "block " << b << " at " << rate);
            std::vector<float> left ((size_t)block.n), right ((size_t)block.n);
            for (int i = 0; i < block.n; ++i, ++t)
            {
                left[(size_t)i] = 0.5f * (float)std::sin (2.0 * M_PI * 1000.0 * (double)t / rate);
                right[(size_t)i] = 0.3f * (float)std::sin (2.0 * M_PI * 700.0 * (double)t / rate + 1.0);
            }
            if (b == 11)
                right[5] = std::numeric_limits<float>::quiet_NaN();
            auto l2 = left, r2 = right;
            float* one[] = {left.data(), right.data()};
            float* two[] = {l2.data(), r2.data()};
            for (auto* e : {oneThread.get(), twoThreads.get()})
            {
                e->type = block.type;
                e->hq = block.hq;
            }
            oneThread->process (one, block.channels, block.n);
            twoThreads->process (two, block.channels, block.n);
            stereoCircuitBlocks += block.hq && block.channels == 2 ? 1 : 0;
            ASSERT_EQ (std::memcmp (left.data(), l2.data(), left.size() * sizeof (float)), 0);
            ASSERT_EQ (std::memcmp (right.data(), r2.data(), right.size() * sizeof (float)), 0);
        }
    }
    callerMode.apply();
    // The same work too: each solver started as many samples from a prediction and iterated as
    // often on either path.
    for (int type = 1; type <= 4; ++type)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " channel " << ch);
            const auto a = solverCounters (*oneThread, type, ch), b = solverCounters (*twoThreads, type, ch);
            EXPECT_EQ (a.predictedStarts, b.predictedStarts);
            EXPECT_EQ (a.newtonIterations, b.newtonIterations);
            EXPECT_EQ (a.chordSteps, b.chordSteps);
        }
    EXPECT_EQ (oneThread->handedOffBlocks, 0u);
    EXPECT_GT (twoThreads->handedOffBlocks, 0u);
    EXPECT_LT (twoThreads->handedOffBlocks, stereoCircuitBlocks);
    EXPECT_EQ (worker.handOff.tasksRun() + worker.handOff.tasksTakenBack(), twoThreads->handedOffBlocks);
}
