#include "engine/CircuitWorker.h"

namespace circuit_worker
{
/**
    The real-time options for a thread that works once per audio block. The framework's options
    differ between its versions: a plain record (priority only) in 7.0.5, a builder that can also
    carry the audio period and the work per wake-up in 8; this is the one place that knows.
*/
template <typename Options>
Options forAudioBlocks (Options options, double deviceRate, int blockSize)
{
    if constexpr (requires { options.withApproximateAudioProcessingTime (blockSize, deviceRate); })
        return options.withApproximateAudioProcessingTime (blockSize, deviceRate);
    else
        return options;
}
} // namespace circuit_worker

CircuitWorker::CircuitWorker()
    : juce::Thread ("Circuit worker")
{
}

CircuitWorker::~CircuitWorker()
{
    stop();
}

bool CircuitWorker::start (double deviceRate, int blockSize)
{
    if (stopped)
        return false;
    if (isThreadRunning())
        return true;
    const auto options = circuit_worker::forAudioBlocks (juce::Thread::RealtimeOptions{}, deviceRate,
                                                         juce::jmax (blockSize, 1));
    return startRealtimeThread (options) || startThread (juce::Thread::Priority::highest);
}

void CircuitWorker::stop()
{
    stopped = true;
    hand.stop();
    // The worker returns as soon as it wakes: wait for it however long that takes, as a thread
    // killed by force may leave the framework's state half changed.
    stopThread (-1);
}

void CircuitWorker::run()
{
    hand.serve();
}
