#include "tests/engine/ProcessorFixture.h"

#include <limits>
#include <random>

namespace
{
struct BlockPathTest : ProcessorFixture
{
};

float rmsOf (const juce::AudioBuffer<float>& b, int ch, int from)
{
    double s = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
        s += (double)b.getSample (ch, i) * b.getSample (ch, i);
    return (float)std::sqrt (s / (b.getNumSamples() - from));
}
} // namespace

TEST_F (BlockPathTest, MidSideSplitRestoresLeftOnlyInputExactly)
{
    prepare (48000.0, 128);
    makeTransparent();
    set ("lowMode", 1); // a Mid band switches the path to mid/side, bypassed or not
    juce::AudioBuffer<float> b (2, 128);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> input (128);
    for (int i = 0; i < 128; ++i)
    {
        input[(size_t)i] = dist (rng);
        b.setSample (0, i, input[(size_t)i]);
        b.setSample (1, i, 0.0f);
    }
    run (b);
    ASSERT_TRUE (proc->eq.isAnyMidSide());
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_EQ (b.getSample (0, i), input[(size_t)i]) << i;
        ASSERT_EQ (b.getSample (1, i), 0.0f) << i;
    }
}

TEST_F (BlockPathTest, MidAndSideBandsActOnTheirSignalOnly)
{
    const double rate = 48000.0;
    makeTransparent();
    set ("mid1Bypass", 0);
    set ("mid1Freq", 1000.0f);
    set ("mid1Gain", 12.0f);
    set ("mid1Type", 2.0f);
    struct Row
    {
        const char* name;
        float mode;
        bool antiPhase;
        float expectDb;
    };
    const Row rows[] = {
        {"Side band, in-phase input: no side signal", 2, false, 0.0f},
        {"Side band, anti-phase input: all side", 2, true, 12.0f},
        {"Mid band, anti-phase input: no mid signal", 1, true, 0.0f},
        {"Mid band, in-phase input", 1, false, 12.0f},
        {"Stereo band", 0, true, 12.0f},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        prepare (rate, 4800);
        set ("mid1Mode", r.mode);
        juce::AudioBuffer<float> b (2, 4800);
        fillSine (b, 1000.0, rate, 0.1f);
        if (r.antiPhase)
            b.applyGain (1, 0, 4800, -1.0f);
        run (b);
        const float db = 20.0f * std::log10 (rmsOf (b, 0, 2400) / (0.1f / std::sqrt (2.0f)));
        EXPECT_NEAR (db, r.expectDb, 0.1);
    }
}

TEST_F (BlockPathTest, MonoBlockRunsMidBandsButNotSideBands)
{
    const double rate = 48000.0;
    makeTransparent();
    set ("mid1Bypass", 0);
    set ("mid1Freq", 1000.0f);
    set ("mid1Gain", 12.0f);
    set ("mid1Type", 2.0f);
    // Mid (choice 1) runs on a mono block and lifts the tone by the band's gain; Side (2) does not.
    struct Row
    {
        int mode;
        float gainDb;
    };
    for (const auto& [mode, gainDb] : {Row{1, 12.0f}, Row{2, 0.0f}})
    {
        prepare (rate, 4800, 1, 1);
        set ("mid1Mode", (float)mode);
        juce::AudioBuffer<float> b (1, 4800);
        fillSine (b, 1000.0, rate, 0.1f);
        run (b);
        const float db = 20.0f * std::log10 (rmsOf (b, 0, 2400) / (0.1f / std::sqrt (2.0f)));
        EXPECT_NEAR (db, gainDb, 0.1) << "mode " << mode;
        EXPECT_EQ (proc->inputMeter.take (1).count, 0) << "one channel metered";
    }
}

TEST_F (BlockPathTest, ChannelsBeyondTwoGetOnlyOutputGain)
{
    prepare (48000.0, 256, 4, 4);
    set ("outputGain", -6.0f);
    set ("harmonic3rd", 0.5f);
    juce::AudioBuffer<float> b (4, 256);
    fillSine (b, 440.0, 48000.0, 0.5f);
    juce::AudioBuffer<float> in (b);
    run (b);
    const float g = std::pow (10.0f, -0.3f);
    for (int ch : {2, 3})
        for (int i = 0; i < 256; ++i)
            ASSERT_FLOAT_EQ (b.getSample (ch, i), in.getSample (ch, i) * g) << ch << " " << i;
    float diff = 0.0f;
    for (int i = 0; i < 256; ++i)
        diff = std::max (diff, std::abs (b.getSample (0, i) - in.getSample (0, i) * g));
    EXPECT_GT (diff, 1e-3f) << "channel 0 runs preamp, equaliser and harmonics";
}

TEST_F (BlockPathTest, PreampBypassSkipsPadGainAndModel)
{
    prepare (44100.0, 64);
    makeTransparent();
    set ("preampPad", 0);
    set ("preampGain", 24.0f);
    juce::AudioBuffer<float> b (2, 64);
    fillSine (b, 300.0, 44100.0, 0.7f);
    juce::AudioBuffer<float> in (b);
    run (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (b.getSample (c, i), in.getSample (c, i));
}

TEST_F (BlockPathTest, HarmonicsFormula)
{
    prepare (44100.0, 4);
    makeTransparent();
    set ("harmonic2nd", 1.0f);
    juce::AudioBuffer<float> b (2, 4);
    const float x[] = {0.5f, 2.0f, -0.5f, 0.0f};
    for (int i = 0; i < 4; ++i)
        b.setSample (0, i, x[i]), b.setSample (1, i, x[i]);
    run (b);
    EXPECT_NEAR (b.getSample (0, 0), std::tanh (2.0), 1e-6);
    EXPECT_NEAR (b.getSample (0, 0), 0.9640, 1e-4);
    EXPECT_NEAR (b.getSample (0, 1), std::tanh (8.0), 1e-6) << "clamped to 1 inside, 2.0 added outside";
    EXPECT_NEAR (b.getSample (0, 2), std::tanh (-6.0 * 0.25 - 0.5), 1e-6);
    EXPECT_EQ (b.getSample (0, 3), 0.0f);
}

TEST_F (BlockPathTest, CircuitGradeOffBandLimitsAndStaticOffDoesNot)
{
    // Type Off: the static grade passes x g; the circuit grade (circuits not used for Off) adds
    // the band-limiting pair, whose 22 Hz high-pass removes DC.
    for (bool hq : {false, true})
    {
        SCOPED_TRACE (hq ? "circuit grade" : "static grade");
        prepare (48000.0, 4800);
        makeTransparent();
        set ("preampBypass", 0);
        set ("preampType", 0);
        set ("preampCircuit", hq ? 1.0f : 0.0f);
        set ("preampHQ", 1);
        juce::AudioBuffer<float> b (2, 4800);
        for (int i = 0; i < 4; ++i)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.25f, 4800);
            run (b);
        }
        EXPECT_NEAR (b.getSample (0, 4799), hq ? 0.0f : 0.25f, hq ? 1e-3f : 1e-6f);
    }
}

TEST_F (BlockPathTest, LatencyFollowsTheOversamplerAtPreparation)
{
    struct Row
    {
        int mode, filter;
    };
    for (const auto& r : {Row{0, 0}, Row{1, 0}, Row{2, 0}, Row{3, 0}, Row{1, 1}, Row{2, 1}, Row{3, 1}})
    {
        SCOPED_TRACE (testing::Message() << "mode " << r.mode << " filter " << r.filter);
        set ("oversampleMode", (float)r.mode);
        set ("oversampleFilter", (float)r.filter);
        prepare (48000.0, 512);
        auto* os = proc->multirate.current();
        if (r.mode == 0)
        {
            EXPECT_EQ (os, nullptr);
            EXPECT_EQ (proc->getLatencySamples(), 0);
            continue;
        }
        ASSERT_NE (os, nullptr);
        EXPECT_EQ (proc->getLatencySamples(), (int)std::lround (os->getLatencyInSamples()));
        if (r.filter == 1)
        {
            // A linear-phase chain delays an impulse by its latency: find the peak of the output.
            makeTransparent();
            juce::AudioBuffer<float> b (2, 512);
            b.clear();
            b.setSample (0, 0, 1.0f);
            b.setSample (1, 0, 1.0f);
            run (b);
            int peak = 0;
            for (int i = 1; i < 512; ++i)
                if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, peak)))
                    peak = i;
            EXPECT_NEAR (peak, os->getLatencyInSamples(), 1.0);
        }
        set ("preampBypass", 0);
        for (auto* id : {"lcBypass", "hcBypass", "lowBypass", "mid1Bypass", "mid2Bypass", "highBypass"})
            set (id, 0);
    }

    // Switching during playback keeps the latency until the next preparation.
    set ("oversampleMode", 1);
    set ("oversampleFilter", 0);
    prepare (48000.0, 512);
    const int latency = proc->getLatencySamples();
    set ("oversampleMode", 3);
    set ("oversampleFilter", 1);
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    run (b);
    EXPECT_EQ (proc->getLatencySamples(), latency);
    EXPECT_EQ (proc->multirate.stage, 3);
}

TEST_F (BlockPathTest, BlocksLongerThanPreparedAreProcessedInChunks)
{
    prepare (48000.0, 64);
    set ("oversampleMode", 3);
    set ("oversampleFilter", 1);
    set ("lowBypass", 0);
    set ("lowGain", 6.0f);
    juce::AudioBuffer<float> b (2, 1000);
    fillSine (b, 200.0, 48000.0, 0.3f);
    run (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (c, i)));
    EXPECT_EQ (proc->inputRing.getWritten(), 1000u);
}

// Random parameters every block, random block sizes, several rates and channel layouts: every
// output sample stays finite.
TEST_F (BlockPathTest, StressRandomParametersRatesAndLayouts)
{
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    struct Layout
    {
        int ins, outs;
    };
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (auto layout : {Layout{1, 1}, Layout{2, 2}, Layout{4, 2}})
        {
            SCOPED_TRACE (testing::Message()
                          << rate << " Hz, " << layout.ins << " in " << layout.outs << " out");
            const int maxBlock = 96;
            prepare (rate, maxBlock, layout.ins, layout.outs);
            const int channels = std::max (layout.ins, layout.outs);
            juce::AudioBuffer<float> b (channels, maxBlock);
            long t = 0;
            for (int block = 0; block < 24; ++block)
            {
                for (auto* p : proc->getParameters())
                    if (unit (rng) < 0.3f)
                        p->setValueNotifyingHost (unit (rng));
                const int n = 1 + (int)(rng() % maxBlock);
                b.setSize (channels, n, false, false, true);
                fillSine (b, 997.0, rate, 2.0f * unit (rng), t);
                t += n;
                run (b);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << "block " << block << " ch " << c;
            }
        }
}

// Blocks under 64 samples design the equaliser once per 64 input samples and carry the design in
// between; blocks of 64 samples or more design every block.
TEST_F (BlockPathTest, SmallBlocksDesignTheEqualiserOncePer64Samples)
{
    struct Case
    {
        int block, blocks, designs;
    };
    // A fitted bell whose frequency moves every block: every design is a cache miss.
    // 16-sample blocks: 640 samples, a design every fourth block; 48: every second block.
    const Case cases[]{{16, 40, 640 / 64}, {1, 256, 256 / 64}, {48, 8, 8 / 2}, {64, 10, 10}, {512, 4, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        proc = std::make_unique<CorvaneProcessor>();
        prepare (48000.0, c.block);
        set ("preampBypass", 1);
        set ("mid1Bypass", 0);
        set ("mid1Gain", 12.0f);
        juce::AudioBuffer<float> b (2, c.block);
        const auto before = proc->getDesignCount();
        for (int i = 0; i < c.blocks; ++i)
        {
            set ("mid1Freq", 4800.0f + 4.0f * (float)i); // within the range, up to 6 kHz
            fillSine (b, 440.0, 48000.0, 0.3f, (long)i * c.block);
            run (b);
        }
        EXPECT_EQ (proc->getDesignCount() - before, (std::uint64_t)c.designs);
        EXPECT_TRUE (proc->eq.mid1Fitted);
    }
}

// 16-sample blocks give exactly the output of 64-sample blocks that see the control values of
// every fourth small block: the values set in between are carried over and then replaced.
TEST_F (BlockPathTest, SmallBlocksMatch64SampleBlocksAtTheirDesignPoints)
{
    auto makeProcessor = [this] (int block)
    {
        proc = std::make_unique<CorvaneProcessor>();
        prepare (48000.0, block);
        set ("preampBypass", 1);
        set ("mid1Bypass", 0);
        set ("mid1Gain", 9.0f);
        set ("hcBypass", 0);
        set ("hcSlope", 3);
        return std::move (proc);
    };
    auto large = makeProcessor (64);
    auto small = makeProcessor (16);
    auto setOn = [] (CorvaneProcessor& p, const char* id, float v)
    {
        auto* prm = p.apvts.getParameter (id);
        prm->setValueNotifyingHost (prm->convertTo0to1 (v));
    };

    juce::AudioBuffer<float> a (2, 64), s (2, 16);
    for (int j = 0; j < 24; ++j)
    {
        const float mid = 5000.0f + 40.0f * (float)j, cut = 9000.0f + 300.0f * (float)j;
        setOn (*large, "mid1Freq", mid);
        setOn (*large, "hcFreq", cut);
        fillSine (a, 700.0, 48000.0, 0.4f, (long)j * 64);
        large->processBlock (a, midi);
        for (int k = 0; k < 4; ++k)
        {
            // Only the values of the first small block of each four reach a design.
            setOn (*small, "mid1Freq", k == 0 ? mid : 7000.0f + 100.0f * (float)k);
            setOn (*small, "hcFreq", k == 0 ? cut : 20000.0f);
            fillSine (s, 700.0, 48000.0, 0.4f, (long)j * 64 + k * 16);
            small->processBlock (s, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 16; ++i)
                    ASSERT_EQ (s.getSample (ch, i), a.getSample (ch, k * 16 + i))
                        << "block " << j << " part " << k << " channel " << ch << " sample " << i;
        }
    }
}

// One non-finite input sample spoils at most the rest of its block and the oversampler's latency
// after it: the filters' memories and the equaliser's sections start again from silence.
TEST_F (BlockPathTest, NonFiniteInputRecoversWithinTheOversamplersLatency)
{
    constexpr int block = 8192;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float mode, filter;
        int at; // the bad sample's index in its block
        float value;
        bool preamp; // the preamp's static model replaces a non-finite result by silence
    };
    const Row rows[] = {
        {"4x FIR, NaN last", 2, 1, block - 1, nan, false},
        {"4x FIR, NaN last, preamp on", 2, 1, block - 1, nan, true},
        {"4x FIR, infinity first", 2, 1, 0, inf, false},
        {"8x FIR, NaN last", 3, 1, block - 1, nan, false},
        {"2x IIR, NaN last", 1, 0, block - 1, nan, false},
        {"1x, NaN last", 0, 0, block - 1, nan, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        proc = std::make_unique<CorvaneProcessor>();
        set ("oversampleMode", r.mode);
        set ("oversampleFilter", r.filter);
        set ("preampBypass", r.preamp ? 0.0f : 1.0f);
        // Every band in the path, so a non-finite state anywhere would show.
        for (auto* id : {"lcBypass", "hcBypass", "lowBypass", "mid1Bypass", "mid2Bypass", "highBypass"})
            set (id, 0);
        prepare (48000.0, block);
        const int latency = (int)std::ceil (
            proc->multirate.current() != nullptr ? proc->multirate.current()->getLatencyInSamples() : 0.0f);

        juce::AudioBuffer<float> b (2, block);
        for (int k = 0; k < 5; ++k)
        {
            fillSine (b, 997.0, 48000.0, 0.5f, (long)k * block);
            if (k == 1)
                b.setSample (0, r.at, r.value);
            run (b);
            // The block after the bad one may be spoilt for the latency, the later ones not at all.
            const int firstChecked = k == 2 ? latency : k > 2 ? 0 : block;
            for (int c = 0; c < 2; ++c)
                for (int i = firstChecked; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (c, i)))
                        << "block " << k << " channel " << c << " sample " << i;
        }
    }
}

// The circuit grade's second channel on the worker thread gives the bits of the one-thread path:
// at maximum drive, at sub-rates 1, 2 and 4 (48 kHz at 2x, 4x, 8x; 96 and 192 kHz at 2x), in
// full and 16-sample blocks, across type changes, the grade off and on, a mono block, and a new
// preparation for each case with the worker already running.
TEST_F (BlockPathTest, CircuitGradeOnTwoThreadsMatchesOneThreadBitForBit)
{
    auto oneThread = std::make_unique<CorvaneProcessor>();
    auto setBoth = [&] (const char* id, float plainValue)
    {
        set (id, plainValue);
        auto* prm = oneThread->apvts.getParameter (id);
        prm->setValueNotifyingHost (prm->convertTo0to1 (plainValue));
    };
    setBoth ("preampCircuit", 1);
    setBoth ("preampPad", 2);
    setBoth ("preampGain", 24.0f);

    struct Case
    {
        double rate;
        int oversampleMode;
    };
    const Case cases[] = {{48000.0, 0}, {48000.0, 2}, {48000.0, 3}, {96000.0, 0}, {192000.0, 0}};
    const int sizes[] = {512, 16, 333, 16, 512, 200, 512};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, oversampling mode " << c.oversampleMode);
        setBoth ("oversampleMode", (float)c.oversampleMode);
        setBoth ("preampHQ", 1);
        prepare (c.rate, 512);
        oneThread->setPlayConfigDetails (2, 2, c.rate, 512);
        oneThread->prepareToPlay (c.rate, 512);
        if (proc->preamp.circuitWorker == nullptr)
            GTEST_SKIP() << "one core: no worker thread";
        oneThread->preamp.minimumHandOffSteps = std::numeric_limits<int>::max();
        const auto handedOffBefore = proc->preamp.handedOffBlocks;

        long t = 0;
        for (size_t block = 0; block < std::size (sizes); ++block)
        {
            setBoth ("preampType", (float)(1 + (block + 1) / 2 % 4)); // a new type every other block
            setBoth ("preampHQ", block == 5 ? 0.0f : 1.0f);
            const int channels = block == 3 ? 1 : 2;
            juce::AudioBuffer<float> a (channels, sizes[block]);
            fillSine (a, 1000.0, c.rate, 0.2f, t);
            if (channels == 2)
                for (int i = 0; i < sizes[block]; ++i)
                    a.setSample (1, i, 0.7f * (float)std::sin (0.05 * (double)(t + i) + 1.0));
            t += sizes[block];
            juce::AudioBuffer<float> b (a);
            run (a);
            oneThread->processBlock (b, midi);
            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                                        sizeof (float) * (size_t)sizes[block]),
                           0)
                    << "block " << block << " channel " << ch;
        }
        EXPECT_GT (proc->preamp.handedOffBlocks, handedOffBefore);
        EXPECT_EQ (oneThread->preamp.handedOffBlocks, 0u);
    }
}
