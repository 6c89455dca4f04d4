#pragma once

#include "engine/dsp/WorkerHandOff.h"

#include <juce_core/juce_core.h>

/**
    The circuit grade's worker thread: runs the second channel of the circuit-grade blocks that
    the audio thread hands over through its dsp::WorkerHandOff. Started at preparation (never on
    the audio thread) with the framework's real-time options, or, where the system refuses
    real-time scheduling, as a normal thread of the highest priority. It sleeps whenever no block
    is handed over, so while the circuit grade is off, and ends with stop() or its destruction.
*/
class CircuitWorker : private juce::Thread
{
public:
    CircuitWorker();
    /** Ends the thread (stop()). */
    ~CircuitWorker() override;

    /**
        Starts the thread unless it runs already; returns whether it runs. The device rate and
        block size tell the system how often and how long the thread works where it asks (one
        block's work per block). Not on the audio thread; after stop() it starts nothing.
    */
    bool start (double deviceRate, int blockSize);

    /** Wakes the thread and waits for it to end. Never while a block is being processed. */
    void stop();

    /** The hand-off the audio thread posts to. */
    dsp::WorkerHandOff& handOff() noexcept { return hand; }

private:
    void run() override;

    dsp::WorkerHandOff hand;
    bool stopped = false;

    JUCE_DECLARE_NON_COPYABLE (CircuitWorker)
};
