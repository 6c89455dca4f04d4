// Counts heap allocations made by the thread that runs processBlock: the block path must make
// none once prepareToPlay has run, whatever the parameters do between blocks.
#include "tests/engine/ProcessorFixture.h"

#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <random>

namespace
{
struct AllocationTest : ProcessorFixture
{
    long countDuring (juce::AudioBuffer<float>& b)
    {
        return testsupport::allocationsDuring ([&] { run (b); });
    }
};
} // namespace

TEST_F (AllocationTest, CounterSeesAllocations)
{
    // Called through a volatile pointer, so that the optimiser cannot move the allocations out of
    // the counted span, as it may with a new-expression it sees.
    std::vector<int>* (*volatile make)() = [] { return new std::vector<int> (100); };
    std::vector<int>* v = nullptr;
    const long count = testsupport::allocationsDuring ([&] { v = make(); });
    delete v;
    EXPECT_GE (count, 2);
}

TEST_F (AllocationTest, ProcessBlockAllocatesNothingOverRandomParameterChanges)
{
    const int blockSize = 256;
    prepare (48000.0, blockSize);
    std::mt19937 rng (99);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::AudioBuffer<float> b (2, blockSize);
    long t = 0;
    long total = 0;
    for (int block = 0; block < 300; ++block)
    {
        for (auto* p : proc->getParameters())
            if (unit (rng) < 0.2f)
                p->setValueNotifyingHost (unit (rng));
        if (block % 50 == 0)
        {
            // Visit the heaviest settings on purpose: 8x FIR, the circuit grade, mid/side.
            set ("oversampleMode", 3);
            set ("oversampleFilter", 1);
            set ("preampCircuit", 1);
            set ("preampHQ", (float)(block / 50 % 2));
            set ("mid2Mode", 2);
        }
        const int n = block % 7 == 0 ? blockSize : 1 + (int)(rng() % blockSize);
        b.setSize (2, n, false, false, true);
        fillSine (b, 1234.0, 48000.0, 0.8f, t);
        t += n;
        const long count = countDuring (b);
        EXPECT_EQ (count, 0) << "block " << block;
        total += count;
    }
    EXPECT_EQ (total, 0);
}

TEST_F (AllocationTest, CircuitGradeAcrossTypeChangesAllocatesNothing)
{
    // Counted on every thread: the worker that runs the second channel allocates nothing either.
    prepare (48000.0, 128);
    set ("preampCircuit", 1);
    set ("preampHQ", 1);
    set ("preampGain", 12.0f);
    juce::AudioBuffer<float> b (2, 128);
    long t = 0;
    for (int block = 0; block < 40; ++block)
    {
        set ("preampType", (float)(1 + block % 4)); // a type change every block
        if (block == 20)
            set ("oversampleMode", 2);
        fillSine (b, 440.0, 48000.0, 0.5f, t);
        t += 128;
        EXPECT_EQ (testsupport::allocationsOfEveryThreadDuring ([&] { run (b); }), 0) << "block " << block;
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (0, i)));
    }
    EXPECT_TRUE (proc->preamp.circuitRuns (4));
    if (proc->preamp.circuitWorker != nullptr)
    {
        EXPECT_GT (proc->preamp.handedOffBlocks, 0u);
    }
}

// The analogue-matched fits run inside processBlock while a control moves: a four-section high
// cut, a mid bell and the high shelf swept across the fitted range, one redesign per block.
TEST_F (AllocationTest, FittedDesignsWhileControlsMoveAllocateNothing)
{
    const int blockSize = 128;
    prepare (48000.0, blockSize);
    set ("hcSlope", 3.0f);
    set ("hcQ", 0.707f);
    set ("mid1Gain", 12.0f);
    set ("highGain", 6.0f);
    juce::AudioBuffer<float> b (2, blockSize);
    bool highCutFitted = false, bellFitted = false, shelfFitted = false;
    long total = 0;
    const int blocks = 60;
    for (int block = 0; block < blocks; ++block)
    {
        const float x = (float)block / (float)(blocks - 1);
        set ("hcFreq", 5000.0f * std::pow (6.0f, x));
        set ("mid1Freq", 4800.0f * std::pow (1.25f, x));
        set ("highFreq", 5000.0f * std::pow (6.0f, x));
        fillSine (b, 1234.0, 48000.0, 0.5f, (long)block * blockSize);
        total += countDuring (b);
        highCutFitted = highCutFitted || proc->eq.hcFitted;
        bellFitted = bellFitted || proc->eq.mid1Fitted;
        shelfFitted = shelfFitted || proc->eq.highFitted;
    }
    EXPECT_EQ (total, 0);
    EXPECT_TRUE (highCutFitted);
    EXPECT_TRUE (bellFitted);
    EXPECT_TRUE (shelfFitted);
}
