#include "mirrak/spectrum/Analyser.h"
#include "mirrak/spectrum/SampleRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

using mirrak::spectrum::Analyser;
using mirrak::spectrum::SampleRing;

namespace
{
constexpr double fs = 48000.0;

// Appends count samples of signal (a function of the running number) in blocks of up to 512.
void pushSignal (SampleRing& ring, std::uint64_t count, const std::function<double (std::uint64_t)>& signal)
{
    std::vector<float> block (512);
    const float* ptr = block.data();
    for (std::uint64_t done = 0; done < count;)
    {
        const auto n = (int)std::min<std::uint64_t> (512, count - done);
        const auto base = ring.getWritten();
        for (int i = 0; i < n; ++i)
            block[(std::size_t)i] = (float)signal (base + (std::uint64_t)i);
        ring.push (&ptr, 1, n);
        done += (std::uint64_t)n;
    }
}

struct AnalyserFixture : ::testing::Test
{
    std::unique_ptr<SampleRing> ring = std::make_unique<SampleRing>();
    Analyser analyser;

    // Configures for N points at 48 kHz with the given tilt, fills the ring with N samples of
    // signal and analyses them once (no decay).
    void analyseSignal (int n, float tilt, const std::function<double (std::uint64_t)>& signal)
    {
        analyser.tilt = tilt;
        analyser.configure (n, fs);
        pushSignal (*ring, (std::uint64_t)n, signal);
        ASSERT_TRUE (analyser.capture (*ring));
        analyser.analyse();
    }
};

double sine (double hz, std::uint64_t t)
{
    return std::sin (2.0 * std::numbers::pi * hz * (double)t / fs);
}

// Periodic-Hann kernel for a sine delta bins away from a bin centre, relative to its peak:
// sinc (delta) / (1 - delta^2) for large N.
double hannKernelDb (double delta)
{
    const double sinc = std::sin (std::numbers::pi * delta) / (std::numbers::pi * delta);
    return 20.0 * std::log10 (std::abs (sinc / (1.0 - delta * delta)));
}
} // namespace

TEST (Analyser, ConfigureBuildsAPeriodicHannAndClearsTraces)
{
    Analyser a;
    a.tilt = 3.0f;
    a.configure (512, 44100.0);
    ASSERT_EQ (a.window.size(), 512u);
    EXPECT_FLOAT_EQ (a.window[0], 0.0f);
    EXPECT_FLOAT_EQ (a.window[256], 1.0f) << "periodic: the peak is at N/2, the window not symmetric";
    EXPECT_FLOAT_EQ (a.window[128], 0.5f);
    EXPECT_FLOAT_EQ (a.windowGain, 2.0f / 256.0f) << "the periodic Hann sums to N/2";
    ASSERT_EQ (a.liveDb.size(), 257u);
    EXPECT_TRUE (std::all_of (a.liveDb.begin(), a.liveDb.end(), [] (float v) { return v == -120.0f; }));
    EXPECT_TRUE (std::all_of (a.peakDb.begin(), a.peakDb.end(), [] (float v) { return v == -120.0f; }));
    EXPECT_EQ (a.tiltDb[0], 0.0f);
    EXPECT_NEAR (a.tiltDb[256], 3.0 * std::log2 (22.05), 1e-4);
    EXPECT_FALSE (a.hasFrame);
}

static double tiltAt (float tilt, int k, int n)
{
    return tilt * std::log2 (k * fs / n / 1000.0);
}

TEST_F (AnalyserFixture, BinCentredSineReadsZeroDbAndTilts)
{
    const double neighbourDb = 20.0 * std::log10 (0.5); // Hann's neighbours of a centred sine
    for (const float tilt : {0.0f, 3.0f})
    {
        SCOPED_TRACE (tilt);
        analyseSignal (4096, tilt, [] (std::uint64_t t) { return sine (3000.0, t); });
        EXPECT_NEAR (analyser.liveDb[256], tiltAt (tilt, 256, 4096), 2e-3);
        EXPECT_NEAR (analyser.liveDb[255], neighbourDb + tiltAt (tilt, 255, 4096), 2e-3);
        EXPECT_NEAR (analyser.liveDb[257], neighbourDb + tiltAt (tilt, 257, 4096), 2e-3);
        EXPECT_EQ (analyser.peakDb[256], analyser.liveDb[256]);
    }
    EXPECT_NEAR (analyser.liveDb[256], 3.0 * std::log2 (3.0), 2e-3) << "+4.7549 dB";
}

TEST_F (AnalyserFixture, HalfBinSineFollowsTheHannKernel)
{
    const double hz = 256.5 * fs / 4096.0; // 3005.859375 Hz
    analyseSignal (4096, 0.0f, [hz] (std::uint64_t t) { return sine (hz, t); });
    const double inner = hannKernelDb (0.5), outer = hannKernelDb (1.5); // -1.4236, -15.403 dB
    EXPECT_NEAR (analyser.liveDb[256], inner, 2e-3);
    EXPECT_NEAR (analyser.liveDb[257], inner, 2e-3);
    EXPECT_NEAR (analyser.liveDb[255], outer, 5e-3);
    EXPECT_NEAR (analyser.liveDb[258], outer, 5e-3);
}

// A constant reads 0 dB at DC (half weight there) and, through the window's sidelobe, in bin 1;
// alternating signs do the same at N/2 and N/2 - 1.
TEST_F (AnalyserFixture, ConstantAndAlternatingReadZeroDbAtTheEdges)
{
    analyseSignal (4096, 0.0f, [] (std::uint64_t) { return 1.0; });
    EXPECT_NEAR (analyser.liveDb[0], 0.0, 1e-3);
    EXPECT_NEAR (analyser.liveDb[1], 0.0, 1e-3);
    EXPECT_EQ (analyser.liveDb[2], -120.0f);

    analyseSignal (4096, 0.0f, [] (std::uint64_t t) { return t % 2 == 0 ? 1.0 : -1.0; });
    EXPECT_NEAR (analyser.liveDb[2048], 0.0, 1e-3);
    EXPECT_NEAR (analyser.liveDb[2047], 0.0, 1e-3);
    EXPECT_EQ (analyser.liveDb[2046], -120.0f);
}

// The tilt is added after the floor test and floored again: silence reads -120 up to 1 kHz and
// rises above the floor with a positive tilt at high frequencies.
TEST_F (AnalyserFixture, SilenceWithTiltFloorsBeforeTheTilt)
{
    analyseSignal (4096, 3.0f, [] (std::uint64_t) { return 0.0; });
    const int k16k = (int)std::lround (16000.0 / (fs / 4096.0)); // bin 1365, 15996 Hz
    EXPECT_NEAR (analyser.liveDb[(std::size_t)k16k], -120.0 + tiltAt (3.0f, k16k, 4096), 1e-3);
    EXPECT_NEAR (analyser.liveDb[(std::size_t)k16k], -108.0, 0.01);
    for (int k = 0; k * fs / 4096.0 <= 1000.0; ++k)
        ASSERT_EQ (analyser.liveDb[(std::size_t)k], -120.0f) << k;
}

// A frame below the quiet threshold (a processor's residue of silence) reads exactly as silence,
// whatever its shape; one sample above it brings the transform back.
TEST_F (AnalyserFixture, QuietResidueReadsAsSilence)
{
    analyseSignal (4096, 3.0f, [] (std::uint64_t) { return 0.0; });
    const auto silent = analyser.liveDb;

    const float residue = Analyser::quietSample * 0.99f;
    analyseSignal (4096, 3.0f, [&] (std::uint64_t t) { return residue * sine (750.0, t); });
    EXPECT_EQ (analyser.liveDb, silent);
    EXPECT_EQ (analyser.peakDb, silent);
    EXPECT_TRUE (std::all_of (analyser.spectrumRe.begin(), analyser.spectrumRe.end(),
                              [] (float v) { return v == 0.0f; }));

    // An impulse of 0.01 at the frame's centre: a flat spectrum near 0.01 x 2 / (N / 2) = -100 dB.
    analyseSignal (4096, 0.0f, [&] (std::uint64_t t) { return t % 4096 == 2048 ? 0.01 : residue; });
    for (const int k : {10, 100, 1000})
        EXPECT_NEAR (analyser.liveDb[(std::size_t)k], 20.0 * std::log10 (0.01 * 2.0 / 2048.0), 0.1) << k;
}

// An infinite or NaN sample makes the transform non-finite; those magnitudes count as the
// floor, and the next clean frame reads normally.
TEST_F (AnalyserFixture, NonFiniteSamplesCountAsTheFloor)
{
    for (const double bad :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE (bad);
        analyseSignal (1024, 0.0f,
                       [bad] (std::uint64_t t) { return t % 1024 == 300 ? bad : sine (3000.0, t); });
        for (std::size_t k = 0; k < analyser.liveDb.size(); ++k)
        {
            ASSERT_EQ (analyser.liveDb[k], -120.0f) << k;
            ASSERT_EQ (analyser.peakDb[k], -120.0f) << k;
        }
        analyser.decay (1.0f / 30.0f);
        EXPECT_EQ (analyser.liveDb[64], -120.0f);

        pushSignal (*ring, 1024, [] (std::uint64_t t) { return sine (3000.0, t); });
        ASSERT_TRUE (analyser.capture (*ring));
        analyser.analyse();
        EXPECT_NEAR (analyser.liveDb[64], 0.0, 2e-3) << "3000 Hz is bin 64 of 1024";
    }
}

TEST_F (AnalyserFixture, GateWaitsForNWrittenThenFor128New)
{
    analyser.configure (4096, fs);
    pushSignal (*ring, 4000, [] (std::uint64_t t) { return sine (3000.0, t); });
    analyser.step (*ring, 0.0f);
    EXPECT_FALSE (analyser.hasFrame) << "4000 of 4096 samples";
    EXPECT_EQ (analyser.liveDb[256], -120.0f);

    pushSignal (*ring, 96, [] (std::uint64_t t) { return sine (3000.0, t); });
    analyser.step (*ring, 0.0f);
    EXPECT_TRUE (analyser.hasFrame) << "the gate does not hold before the first frame";
    EXPECT_EQ (analyser.lastWritten, 4096u);
    EXPECT_NEAR (analyser.liveDb[256], 0.0, 2e-3);

    pushSignal (*ring, 127, [] (std::uint64_t) { return 0.0; });
    EXPECT_FALSE (analyser.capture (*ring)) << "127 new samples";
    EXPECT_EQ (analyser.lastWritten, 4096u);
    pushSignal (*ring, 1, [] (std::uint64_t) { return 0.0; });
    EXPECT_TRUE (analyser.capture (*ring)) << "128 new samples";
    EXPECT_EQ (analyser.lastWritten, 4096u + 128u);

    analyser.configure (4096, fs);
    EXPECT_TRUE (analyser.capture (*ring)) << "configure reopens the gate";
}

// A block the writer has claimed but not yet published reaches the newest frame's stretch: the
// frame is dropped and nothing changes; once the block is published the next frame is taken.
TEST_F (AnalyserFixture, DroppedFrameChangesNothing)
{
    analyseSignal (4096, 0.0f, [] (std::uint64_t t) { return sine (3000.0, t); });
    pushSignal (*ring, 1000, [] (std::uint64_t) { return 0.0; });
    const auto live = analyser.liveDb;
    const auto peak = analyser.peakDb;
    const auto last = analyser.lastWritten;

    // Start of the stretch is written - 4096; a claim beyond start + 32704 may overwrite it.
    std::vector<float> big (32704 - 4096 + 1, 0.25f);
    const float* ptr = big.data();
    const auto count = ring->write (&ptr, 1, (int)big.size());

    EXPECT_FALSE (analyser.capture (*ring));
    EXPECT_EQ (analyser.lastWritten, last);
    EXPECT_EQ (analyser.liveDb, live);
    EXPECT_EQ (analyser.peakDb, peak);

    ring->publish (count);
    EXPECT_TRUE (analyser.capture (*ring));
    EXPECT_EQ (analyser.lastWritten, count);
}

TEST (AnalyserDecay, LiveFallsAtFallRatePeakAtSixAndNotBelowLive)
{
    struct Case
    {
        float fall, live, peak, liveAfter, peakAfter;
    };
    const float dt = 1.0f / 30.0f;
    const Case cases[] = {
        {24.0f, -40.0f, -30.0f, -40.8f, -30.2f},                              // 0.8 and 0.2 dB per step
        {24.0f, -119.5f, -119.9f, -120.0f, -120.0f},                          // both stop at the floor
        {2.0f, -50.0f, -50.1f, -50.0f - 2.0f / 30.0f, -50.0f - 2.0f / 30.0f}, // peak stops at live
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fall);
        SCOPED_TRACE (c.live);
        Analyser a;
        a.configure (512, fs);
        a.fall = c.fall;
        a.liveDb[10] = c.live;
        a.peakDb[10] = c.peak;
        a.decay (dt);
        EXPECT_NEAR (a.liveDb[10], c.liveAfter, 1e-4);
        EXPECT_NEAR (a.peakDb[10], c.peakAfter, 1e-4);
        EXPECT_GE (a.peakDb[10], a.liveDb[10]);
        EXPECT_EQ (a.liveDb[11], -120.0f);
    }

    Analyser a;
    a.configure (512, fs);
    a.liveDb[5] = a.peakDb[5] = 0.0f;
    for (int i = 0; i < 30; ++i)
        a.decay (dt);
    EXPECT_NEAR (a.liveDb[5], -24.0f, 1e-3) << "one second at 24 dB/s";
    EXPECT_NEAR (a.peakDb[5], -6.0f, 1e-3);
}

// Ticks as the renderer runs them, each with a tick's worth of new samples: a steady tone on a
// bin reads its level on every tick, whatever the tick rate, and once the tone stops the live
// trace falls at its set rate and the peak-hold trace at 6 dB/s.
TEST_F (AnalyserFixture, StepsReadASteadyToneTrueAndLetASilencedOneFallAtTheSetRate)
{
    const double hz = 1031.25; // bin 88 of 4096 at 48 kHz
    const int bin = 88;
    for (const double ticksPerSecond : {30.0, 20.0, 60.0})
    {
        SCOPED_TRACE (ticksPerSecond);
        ring = std::make_unique<SampleRing>();
        analyser.configure (4096, fs);
        analyser.fall = 24.0f;
        const auto perTick = (std::uint64_t)std::lround (fs / ticksPerSecond);
        const auto dt = (float)(1.0 / ticksPerSecond);
        for (const double dB : {-40.0, -20.0, -6.0}) // rising, so the peak-hold trace holds this level too
        {
            for (int tick = 0; tick < 40; ++tick)
            {
                pushSignal (*ring, perTick,
                            [&] (std::uint64_t t) { return std::pow (10.0, dB / 20.0) * sine (hz, t); });
                analyser.step (*ring, dt);
                if (tick >= 20) // the frame holds only this level
                {
                    ASSERT_NEAR (analyser.liveDb[(std::size_t)bin], dB, 0.1) << "tick " << tick;
                    ASSERT_NEAR (analyser.peakDb[(std::size_t)bin], dB, 0.1) << "tick " << tick;
                }
            }
        }

        // Silence: once the frame holds no more of the tone, each tick lowers the live trace by
        // fall x dt and the peak-hold trace by 6 x dt.
        for (int tick = 0; tick < 30; ++tick)
        {
            const float live = analyser.liveDb[(std::size_t)bin];
            const float peak = analyser.peakDb[(std::size_t)bin];
            pushSignal (*ring, perTick, [] (std::uint64_t) { return 0.0; });
            analyser.step (*ring, dt);
            if (tick * perTick >= 4096)
            {
                EXPECT_NEAR (live - analyser.liveDb[(std::size_t)bin], 24.0f * dt, 1e-3) << "tick " << tick;
                EXPECT_NEAR (peak - analyser.peakDb[(std::size_t)bin], 6.0f * dt, 1e-3) << "tick " << tick;
            }
        }
    }
}

// A writer pushes a running number in blocks of 512 and 4096 while the analyser captures: every
// frame it accepts is one contiguous stretch of the stream. Runs under ThreadSanitizer.
TEST (AnalyserConcurrency, AcceptsOnlyContiguousFrames)
{
    auto ring = std::make_unique<SampleRing>();
    constexpr std::uint64_t wrap = 1u << 22; // running numbers stay exact in float
    std::atomic<bool> stop{false};

    std::thread writer (
        [&]
        {
            std::vector<float> block (4096);
            const float* ptr = block.data();
            std::uint64_t pos = 0;
            for (int round = 0; !stop.load (std::memory_order_relaxed); ++round)
            {
                const int n = round % 3 == 2 ? 4096 : 512;
                for (int i = 0; i < n; ++i)
                    block[(std::size_t)i] = (float)((pos + (std::uint64_t)i) % wrap);
                ring->push (&ptr, 1, n);
                pos += (std::uint64_t)n;
            }
        });

    Analyser analyser;
    int accepted = 0, attempts = 0;
    bool contiguous = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (accepted < 400 && contiguous && std::chrono::steady_clock::now() < deadline)
    {
        const int n = mirrak::spectrum::fftSizes[(std::size_t)(attempts++ % 6)];
        if (analyser.size != n)
            analyser.configure (n, fs);
        if (!analyser.capture (*ring))
            continue;
        ++accepted;
        for (int i = 1; i < n && contiguous; ++i)
            contiguous = analyser.frame[(std::size_t)i]
                         == (float)(((std::uint64_t)analyser.frame[(std::size_t)i - 1] + 1) % wrap);
    }
    stop.store (true);
    writer.join();
    EXPECT_TRUE (contiguous);
    EXPECT_GT (accepted, 0) << attempts << " attempts";
}
