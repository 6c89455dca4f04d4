#include "engine/MultirateEngine.h"

#include <cmath>

namespace dsp
{

MultirateEngine::~MultirateEngine()
{
    for (int slot = numSlots - 1; slot >= 0; --slot)
        oversamplers[(size_t)slot].reset();
}

void MultirateEngine::prepare (double deviceRate, int maxBlockSize, int channels)
{
    rate = deviceRate;
    blockSize = maxBlockSize;
    numChannels = channels;

    for (int filter = 0; filter < 2; ++filter)
    {
        for (int order = 1; order <= 3; ++order)
            oversamplers[(size_t)((order - 1) * 2 + filter)] =
                std::make_unique<Oversampler> (juce::jmax (numChannels, 1), order, filter == 1);
        for (int order = 1; order <= 3; ++order)
            oversamplers[(size_t)((order - 1) * 2 + filter)]->initProcessing (juce::jmax (blockSize, 1));
    }
}

void MultirateEngine::reset() noexcept
{
    ++resetCount;
    for (int slot : {0, 2, 4, 1, 3, 5})
        if (oversamplers[(size_t)slot] != nullptr)
            oversamplers[(size_t)slot]->reset();
}

Oversampler* MultirateEngine::current() const noexcept
{
    if (stage < 1 || stage > 3)
        return nullptr;
    return oversamplers[(size_t)((stage - 1) * 2 + (fir != 0 ? 1 : 0))].get();
}

int MultirateEngine::factorOfStage (int s) noexcept
{
    return s >= 1 && s <= 3 ? 1 << s : 1;
}

int MultirateEngine::latencySamples() const noexcept
{
    const auto* os = current();
    return os != nullptr ? (int)std::lround (os->getLatencyInSamples()) : 0;
}

} // namespace dsp
