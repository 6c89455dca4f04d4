#include "CorvaneProcessor.h"

#include "PluginState.h"

#include <cmath>

namespace
{
constexpr auto outputGainIndex = paramIds::indexOf (paramIds::outputGain);
static_assert (outputGainIndex < paramIds::all.size());

/** dB to linear gain in single precision; at or below -100 dB the gain is exactly 0. */
float decibelsToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}
} // namespace

CorvaneProcessor::CorvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    for (std::size_t i = 0; i < paramIds::all.size(); ++i)
    {
        raw[i] = apvts.getRawParameterValue (paramIds::all[i]);
        jassert (raw[i] != nullptr);
    }
}

CorvaneProcessor::~CorvaneProcessor() = default;

void CorvaneProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate.store (rate, std::memory_order_relaxed);
    baseRate = rate;
    juce::ignoreUnused (maximumBlockSize);
    updateParameters();
}

void CorvaneProcessor::updateParameters() noexcept
{
    effectiveFactor.store (1, std::memory_order_relaxed);
}

void CorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    updateParameters();

    const int numSamples = buffer.getNumSamples();
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, numSamples);

    inputMeter.accumulate (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
    inputRing.push (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);

    const float gain = decibelsToGain (rawValue (outputGainIndex));
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gain, numSamples);

    outputMeter.accumulate (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
    outputRing.push (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
}

void CorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pluginState::write (apvts.copyState(), destData);
}

void CorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = pluginState::read (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // Every parameter keeps its current value unless the state carries a finite number for it:
    // a missing "PARAM" child is added, a missing or non-numeric or non-finite value replaced.
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto current = (double) ranged->convertFrom0to1 (ranged->getValue());
        auto child = tree.getChildWithProperty (idKey, ranged->getParameterID());
        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, ranged->getParameterID(), nullptr);
            tree.appendChild (child, nullptr);
        }

        const auto text = child.getProperty (valueKey).toString().trim();
        const auto utf8 = text.toStdString();
        char* end = nullptr;
        const double parsed = utf8.empty() ? 0.0 : std::strtod (utf8.c_str(), &end);
        const bool valid = ! utf8.empty() && end != nullptr && *end == 0 && std::isfinite (parsed);
        child.setProperty (valueKey, valid ? parsed : current, nullptr);
    }

    apvts.replaceState (tree);
}
