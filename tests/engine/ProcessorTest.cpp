/*
 * Runs a whole processor through the calls a host makes: fixed identity and bus answers, then
 * audio through a bypassed chain, then blocks that are empty or hold a NaN. The fixture gives each
 * test a new processor; the audio tests prepare it, set parameters in plain units and hand over a
 * buffer that is processed in place. With preamp and bands bypassed, the output gain alone shapes
 * the samples, so expected levels follow by hand.
 */
#include "engine/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace processor_test
{

namespace
{
void setPlain (CorvaneProcessor& p, const char* id, float value)
{
    auto* prm = p.apvts.getParameter (id);
    // A fatal assertion leaves this helper before the null pointer is used, but the calling test
    // carries on.
    ASSERT_NE (prm, nullptr);
    // The parameter takes a normalised 0 to 1 value, so its own range converts the plain one
    // first.
    prm->setValueNotifyingHost (prm->convertTo0to1 (value));
}

struct ProcessorTest : ::testing::Test
{
    std::unique_ptr<CorvaneProcessor> proc = std::make_unique<CorvaneProcessor>();
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (ProcessorTest, TrivialOverrides)
{
    EXPECT_EQ (proc->getName(), "Corvane");
    EXPECT_EQ (proc->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (proc->acceptsMidi());
    EXPECT_FALSE (proc->producesMidi());
    EXPECT_TRUE (proc->hasEditor());
    EXPECT_EQ (proc->getNumPrograms(), 1);
    EXPECT_EQ (proc->getCurrentProgram(), 0);
    // Indices outside the single program give an empty name too.
    for (int i : {-1, 0, 1, 7})
        EXPECT_TRUE (proc->getProgramName (i).isEmpty());
    proc->setCurrentProgram (3);
    proc->changeProgramName (0, "x");
    EXPECT_EQ (proc->getCurrentProgram(), 0);
    EXPECT_TRUE (proc->getProgramName (0).isEmpty());

    EXPECT_EQ (proc->getBusCount (true), 1);
    EXPECT_EQ (proc->getBusCount (false), 1);
    EXPECT_EQ (proc->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (proc->getTotalNumInputChannels(), 2);
    EXPECT_EQ (proc->getTotalNumOutputChannels(), 2);
    // These are the values held before prepareToPlay has run.
    EXPECT_EQ (proc->sampleRate.load(), 44100.0);
    EXPECT_EQ (proc->effectiveFactor.load(), 1);
}

TEST_F (ProcessorTest, OutputGainMetersAndRings)
{
    proc->prepareToPlay (48000.0, 64);
    EXPECT_EQ (proc->sampleRate.load(), 48000.0);
    setPlain (*proc, "outputGain", -24.0f);
    setPlain (*proc, "preampBypass", 1.0f);
    for (auto* id : {"lcBypass", "hcBypass", "lowBypass", "mid1Bypass", "mid2Bypass", "highBypass"})
        setPlain (*proc, id, 1.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
    }
    proc->processBlock (buffer, midi);

    // -24 dB is 10^(-24 / 20) = 10^-1.2.
    const float g = std::pow (10.0f, -1.2f);
    EXPECT_NEAR (g, 0.0631f, 1e-4f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.5f * g);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), -0.25f * g);

    const auto in = proc->inputMeter.take (0), inR = proc->inputMeter.take (1);
    EXPECT_EQ (in.peak, 0.5f);
    // Peaks are magnitudes: the constant -0.25 reads as 0.25.
    EXPECT_EQ (inR.peak, 0.25f);
    EXPECT_EQ (in.count, 64);
    const auto out = proc->outputMeter.take (0);
    EXPECT_FLOAT_EQ (out.peak, 0.5f * g);

    EXPECT_EQ (proc->inputRing.getWritten(), 64u);
    // The ring holds the mean of both channels: (0.5 - 0.25) / 2 = 0.125.
    EXPECT_FLOAT_EQ (proc->inputRing.sampleAt (5), 0.125f);
    EXPECT_FLOAT_EQ (proc->outputRing.sampleAt (5), 0.125f * g);
}

TEST_F (ProcessorTest, ClearsOutputsBeyondTheInputs)
{
    // With one input and two outputs, channel 1 has no source and must come out as silence.
    proc->setPlayConfigDetails (1, 2, 48000.0, 32);
    proc->prepareToPlay (48000.0, 32);
    setPlain (*proc, "preampBypass", 1.0f);
    for (auto* id : {"lcBypass", "hcBypass", "lowBypass", "mid1Bypass", "mid2Bypass", "highBypass"})
        setPlain (*proc, id, 1.0f);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    for (int i = 0; i < 32; ++i)
    {
        buffer.setSample (0, i, 0.3f);
        buffer.setSample (1, i, 0.9f); // garbage the host left in the output channel
    }
    proc->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.3f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 32), 0.0f);
}

TEST_F (ProcessorTest, EmptyAndHugeBlocksAreHarmless)
{
    proc->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> empty (2, 0);
    proc->processBlock (empty, midi);
    juce::AudioBuffer<float> none (0, 16);
    proc->processBlock (none, midi);
    EXPECT_EQ (proc->inputRing.getWritten(), 0u);

    juce::AudioBuffer<float> big (2, 512);
    big.clear();
    big.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    proc->processBlock (big, midi);
    // The block holding a NaN still advances the ring by its full length.
    EXPECT_EQ (proc->inputRing.getWritten(), 512u);
}

} // namespace processor_test
