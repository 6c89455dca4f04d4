#pragma once

#include "editor/CorvaneEditor.h"
#include "engine/CorvaneProcessor.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

/** Delivers every call posted to the message thread so far. */
inline void deliverPostedCalls()
{
    testsupport::dispatchPendingMessages (1000);
}

/** One processor for the whole test program, prepared once (preparation builds the circuits,
    the expensive part); destroyed before JUCE shuts down. */
class SharedProcessor : public ::testing::Environment
{
public:
    static CorvaneProcessor& get()
    {
        if (instance == nullptr)
        {
            instance = std::make_unique<CorvaneProcessor>();
            instance->setPlayConfigDetails (2, 2, 48000.0, 512);
            instance->prepareToPlay (48000.0, 512);
        }
        return *instance;
    }

    void TearDown() override { instance.reset(); }

private:
    static inline std::unique_ptr<CorvaneProcessor> instance;
};

/** The shared processor, reset to its defaults with no preferences and one block processed, with
    helpers to build editors on it. */
struct EditorFixture : ::testing::Test
{
    CorvaneProcessor* proc = nullptr;

    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered)
            ::testing::AddGlobalTestEnvironment (new SharedProcessor());
        registered = true;
    }

    void SetUp() override
    {
        proc = &SharedProcessor::get();
        for (auto* prm : proc->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (prm))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
        for (const auto* key : prefIds::all)
            proc->apvts.state.removeProperty (key, nullptr);
        processBlock();
        deliverPostedCalls();
    }

    void TearDown() override { deliverPostedCalls(); }

    void processBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        proc->processBlock (buffer, midi);
    }

    void set (const char* id, float plainValue)
    {
        auto* prm = proc->apvts.getParameter (id);
        ASSERT_NE (prm, nullptr) << id;
        prm->beginChangeGesture();
        prm->setValueNotifyingHost (prm->convertTo0to1 (plainValue));
        prm->endChangeGesture();
    }

    juce::ValueTree& state() { return proc->apvts.state; }

    std::unique_ptr<CorvaneEditor> makeEditor() { return std::make_unique<CorvaneEditor> (*proc); }

    /** The editor painted with its children, at its current size. */
    static juce::Image snapshot (CorvaneEditor& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
};
