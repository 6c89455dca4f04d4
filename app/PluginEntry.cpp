#include <CorvaneProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The editor is built in its own folder; the engine never includes it. Until the console editor
// lands, JUCE's generic parameter editor stands in for it.
juce::AudioProcessorEditor* CorvaneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvaneProcessor();
}
