#pragma once

#include "engine/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

/** A processor on the heap with helpers to set parameters and run blocks. */
struct ProcessorFixture : ::testing::Test
{
    std::unique_ptr<CorvaneProcessor> proc = std::make_unique<CorvaneProcessor>();
    juce::MidiBuffer midi;

    void set (const char* id, float plainValue)
    {
        auto* prm = proc->apvts.getParameter (id);
        ASSERT_NE (prm, nullptr) << id;
        prm->setValueNotifyingHost (prm->convertTo0to1 (plainValue));
    }

    float get (const char* id) const { return proc->apvts.getRawParameterValue (id)->load(); }

    /** Bypasses preamp and every band: the path is then the identity apart from oversampling. */
    void makeTransparent()
    {
        set ("preampBypass", 1);
        for (auto* id : {"lcBypass", "hcBypass", "lowBypass", "mid1Bypass", "mid2Bypass", "highBypass"})
            set (id, 1);
    }

    void prepare (double rate, int block, int ins = 2, int outs = 2)
    {
        proc->setPlayConfigDetails (ins, outs, rate, block);
        proc->prepareToPlay (rate, block);
    }

    void run (juce::AudioBuffer<float>& b) { proc->processBlock (b, midi); }
};

/** Fills every channel with a sine of the given frequency and amplitude, from sample `start` on. */
inline void fillSine (juce::AudioBuffer<float>& b, double freq, double rate, float amp, long start = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i,
                         amp
                             * (float)std::sin (2.0 * juce::MathConstants<double>::pi * freq
                                                * (double)(start + i) / rate));
}
